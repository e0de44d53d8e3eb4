#include "line/sim_line.h"

#include <algorithm>

#include "sim/byte_time.h"

namespace host {

std::uint64_t byte_time_us(const pc::LineSettings& s) {
    const int bits = 1 + s.data_bits + (s.parity == 'N' ? 0 : 1) + s.stop_bits;
    return sim::line_byte_time_us(s.baud, static_cast<unsigned>(bits));
}

void SimLine::configure(const pc::LineSettings& settings) { wire_.byte_time_us = byte_time_us(settings); }

// Puts the answers the controller has sent by now on the wire back: each
// comes in one byte time after it was sent, or after the one before it.
void SimLine::take_answers() {
    const std::uint64_t now = clock_.now_us();
    while (controller_.reply_ready(now)) {
        back_free_us_ = std::max(controller_.next_reply_us(), back_free_us_) + wire_.byte_time_us;
        incoming_.push_back({back_free_us_, controller_.take_reply()});
    }
}

bool SimLine::rx_ready() {
    take_answers();
    return !incoming_.empty() && incoming_.front().arrives_us <= clock_.now_us();
}

std::uint8_t SimLine::rx() {
    if (!rx_ready()) return 0;
    const std::uint8_t byte = incoming_.front().byte;
    incoming_.pop_front();
    return byte;
}

bool SimLine::tx_ready() { return wire_.can_take(clock_.now_us()); }

void SimLine::tx(std::uint8_t byte) {
    wire_.take(clock_.now_us());
    // The controller has the byte once its last bit has arrived.
    controller_.receive(byte, wire_.free_us);
}

// An answer comes in when the controller has sent it and its byte time
// back has passed.
std::uint64_t SimLine::next_input_us() {
    take_answers();
    const std::uint64_t next = controller_.next_reply_us();
    return incoming_.empty() ? next : std::min(next, incoming_.front().arrives_us);
}

std::uint64_t SimLine::next_event_us() {
    const std::uint64_t next = next_input_us();
    if (const std::uint64_t holding_free = wire_.holding_free_us(); holding_free > clock_.now_us())
        return std::min(next, holding_free);
    return next;
}

}  // namespace host
