// How long a byte takes on an asynchronous serial line, for every model of
// the wire: the in-process simulated line and plotter-sim's pacing.
#pragma once

#include <cstdint>

namespace sim {

// `bits` bits a byte (start bit, data, parity, stop bits) at `baud`, rounded
// up to whole microseconds; 0 without a baud rate.
constexpr std::uint64_t line_byte_time_us(unsigned baud, unsigned bits) {
    if (baud == 0) return 0;
    return (std::uint64_t{bits} * 1'000'000 + baud - 1) / baud;
}

// The plotter's line: 9600 baud, 8N1, 10 bits a byte: 1041.67 us.
inline constexpr std::uint64_t byte_time_us = line_byte_time_us(9600, 10);

}  // namespace sim
