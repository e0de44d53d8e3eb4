/*
 * Reads a file through one reused buffer, handing each piece to the caller's callback until the
 * end, an error or the callback's refusal.
 */
#include "journal/read_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

namespace {

// The pieces' size: a board of many megabytes costs no more memory than this.
constexpr std::size_t chunk_bytes = 1 << 16;

}  // namespace

bool read_file(const std::string& path, const std::function<bool(const char* bytes, std::size_t n)>& take,
               std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<char> chunk(chunk_bytes);
    bool whole = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        // Taken before the close below, which may change errno.
        if (n < 0) error = std::strerror(errno);
        if (n <= 0) {
            // Zero is the end of the file, the one way to succeed; a negative count has set the
            // error above.
            whole = n == 0;
            break;
        }
        // The callback has set the error itself, so none is added here.
        if (!take(chunk.data(), static_cast<std::size_t>(n))) {
            whole = false;
            break;
        }
    }
    ::close(fd);
    return whole;
}

}  // namespace host
