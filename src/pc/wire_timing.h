// When the bytes handed to a serial line are on the wire, as the 8250 sends
// them: one in the shift register, one in the holding register behind it,
// each taking its byte time at the line's rate. The lines behind the UART
// (the serial device, the simulated plotter) keep their transmitter so.
#pragma once

#include <algorithm>
#include <cstdint>

namespace pc {

struct WireTiming {
    std::uint64_t byte_time_us = 0;  // 0 until the line has a baud rate
    std::uint64_t free_us = 0;       // when the last byte taken has gone out

    // The holding register takes a byte while the one before it is still
    // being shifted out: once at most one byte time is left on the wire.
    bool can_take(std::uint64_t now_us) const { return free_us <= now_us + byte_time_us; }
    // When can_take() turns true.
    std::uint64_t holding_free_us() const { return free_us - std::min(free_us, byte_time_us); }
    // Takes a byte at `now_us`: it goes on the wire behind the last one, or
    // at once on an idle line. Returns when it starts.
    std::uint64_t take(std::uint64_t now_us) {
        const std::uint64_t start = std::max(now_us, free_us);
        free_us = start + byte_time_us;
        return start;
    }
    // Bytes still on the wire (or waiting for it) at `now_us`.
    std::uint64_t bytes_left(std::uint64_t now_us) const {
        if (free_us <= now_us || byte_time_us == 0) return 0;
        return (free_us - now_us + byte_time_us - 1) / byte_time_us;
    }
};

}  // namespace pc
