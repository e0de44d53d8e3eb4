#include "journal/board_digest.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

namespace {

// The file is read in pieces of this size: a board of many megabytes costs
// no more memory than this.
constexpr std::size_t chunk_bytes = 1 << 16;

}  // namespace

bool digest_file(const std::string& path, BoardDigest& digest, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    sha256_ctx ctx;
    sha256_init(&ctx);
    std::vector<std::uint8_t> chunk(chunk_bytes);
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        sha256_update(&ctx, static_cast<std::size_t>(n), chunk.data());
    }
    ::close(fd);
    sha256_digest(&ctx, digest.size(), digest.data());
    return true;
}

BoardDigest digest_bytes(const void* bytes, std::size_t length) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, length, static_cast<const std::uint8_t*>(bytes));
    BoardDigest digest{};
    sha256_digest(&ctx, digest.size(), digest.data());
    return digest;
}

std::string digest_text(const BoardDigest& digest, std::size_t digits) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < digest.size() && text.size() < digits; ++i) {
        text += hex[digest[i] >> 4];
        if (text.size() < digits) text += hex[digest[i] & 0x0F];
    }
    return text;
}

}  // namespace host
