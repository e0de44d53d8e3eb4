/*
 * Feeds bytes to nettle's SHA-256, a file block by block through read_file and a buffer in one
 * update, and shortens the result to hex.
 */
#include "journal/board_digest.h"

#include <nettle/sha2.h>

#include "base/hex.h"
#include "journal/read_file.h"

namespace host {

bool digest_file(const std::string& path, BoardDigest& digest, std::string& error) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    const auto take = [&ctx](const char* bytes, std::size_t n) {
        sha256_update(&ctx, n, reinterpret_cast<const std::uint8_t*>(bytes));
        return true;
    };
    // A failed read returns before the digest is written, so the caller's `digest` keeps its old
    // value.
    if (!read_file(path, take, error)) return false;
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
    std::string text;
    for (std::size_t i = 0; i < digest.size() && text.size() < digits; ++i)
        base::append_hex(text, digest[i], base::HexCase::lower);
    // Digits come in pairs: asking for 7 takes four bytes, 8 digits, cut back to 7.
    if (text.size() > digits) text.resize(digits);
    return text;
}

}  // namespace host
