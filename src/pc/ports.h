// Byte-wide I/O port access. The UART of the second serial port answers at
// 0x2F8..0x2FF; other ports read as 0xFF and ignore writes.
#pragma once

#include <cstdint>

namespace pc {

std::uint8_t inportb(std::uint16_t port);
void outportb(std::uint16_t port, std::uint8_t value);

struct PortAccess {
    bool write;
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const PortAccess&) const = default;
};

}  // namespace pc
