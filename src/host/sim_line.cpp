#include "host/sim_line.h"

#include <algorithm>

namespace host {

std::uint64_t byte_time_us(const pc::LineSettings& s) {
    if (s.baud == 0) return 0;
    const std::uint64_t bits = 1 + s.data_bits + (s.parity == 'N' ? 0 : 1) + s.stop_bits;
    return (bits * 1'000'000 + s.baud - 1) / s.baud;
}

void SimLine::configure(const pc::LineSettings& settings) { byte_time_us_ = byte_time_us(settings); }

bool SimLine::rx_ready() { return controller_.reply_ready(clock_.now_us()); }

std::uint8_t SimLine::rx() { return rx_ready() ? controller_.take_reply() : 0; }

// One byte on the wire at a time, as the UART's holding register allows.
bool SimLine::tx_ready() { return clock_.now_us() >= wire_free_us_; }

void SimLine::tx(std::uint8_t byte) {
    const std::uint64_t start = std::max(clock_.now_us(), wire_free_us_);
    wire_free_us_ = start + byte_time_us_;
    // The controller has the byte once its last bit has arrived.
    controller_.receive(byte, wire_free_us_);
}

std::uint64_t SimLine::next_event_us() {
    const std::uint64_t now = clock_.now_us();
    const std::uint64_t reply = controller_.next_reply_us();
    return wire_free_us_ > now ? std::min(wire_free_us_, reply) : reply;
}

}  // namespace host
