/*
 * Builds the stop frame and sends it byte by byte, waiting for the transmitter before each one.
 * The wait sleeps on the clock, not on a descriptor, and gives up after put_timeout ticks.
 */
#include "host/stop_frame.h"

#include "plotter/link.h"

namespace host {

namespace {

bool wait_for_transmitter(pc::SerialLine& line, pc::Clock& clock) {
    const std::uint32_t start = pc::ticks_at(clock.now_us());
    while (!line.tx_ready()) {
        const std::uint64_t now = clock.now_us();
        const std::uint32_t tick = pc::ticks_at(now);
        // Unsigned subtraction stays right when the 32-bit tick wraps: from 0xFFFFFFFE to 3 is 5
        // ticks.
        if (tick - start >= plotter::put_timeout) return false;
        // Widened before adding, so that the last tick's successor does not wrap to 0 and give a
        // deadline in the past.
        std::uint64_t deadline = pc::tick_start_us(std::uint64_t{tick} + 1);
        const std::uint64_t next = line.next_event_us();
        if (next > now && next < deadline) deadline = next;
        clock.wait_until(deadline, -1, 0);  // the transmitter empties on time
    }
    return true;
}
}  // namespace

sim::Frame stop_frame() {
    sim::Frame frame{};
    frame[0] = 'A';
    frame[1] = 'Z';
    frame[2] = sim::cmd_stop_start;
    const std::uint16_t sum = sim::frame_checksum(frame);
    // High byte first: a sum of 0x1234 goes out as 0x12, 0x34.
    frame[13] = static_cast<std::uint8_t>(sum >> 8);
    frame[14] = static_cast<std::uint8_t>(sum & 0xFF);
    return frame;
}

void send_stop_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer) {
    if (line.gone()) return;
    for (std::uint8_t byte : stop_frame()) {
        // The time-out starts afresh for each byte, and a dropped byte does not end the frame.
        const bool ready = wait_for_transmitter(line, clock);
        if (ready) line.tx(byte);
        if (!observer) continue;
        const std::uint32_t tick = pc::ticks_at(clock.now_us());
        if (ready)
            observer->byte_sent(tick, byte);
        else
            observer->byte_dropped(tick, byte);
    }
}

}  // namespace host
