// The CRC-32 of the journal's records (the polynomial of zlib and
// Ethernet): it catches every error of one bit, and every run of errors
// within 32 bits, so any one byte spoilt in a record is seen.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace host
