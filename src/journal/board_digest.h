// What identifies a board file by its contents rather than its name: the
// SHA-256 of its bytes, so that a resumed job never plots the rest of one
// board over the start of another.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {

using BoardDigest = std::array<std::uint8_t, 32>;

// The digest of the file at `path`; false with `error` set (strerror's
// text) when it cannot be read whole.
bool digest_file(const std::string& path, BoardDigest& digest, std::string& error);

// The digest of `bytes`, for what is not a file (the journal's own head).
BoardDigest digest_bytes(const void* bytes, std::size_t length);

// The first `digits` hex digits, for messages ("3fa4c2e1").
std::string digest_text(const BoardDigest& digest, std::size_t digits = 12);

}  // namespace host
