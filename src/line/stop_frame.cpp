#include "line/stop_frame.h"

#include "pc/idle_wait.h"

namespace host {

namespace {

bool wait_for_transmitter(pc::SerialLine& line, pc::Clock& clock) {
    const std::uint32_t start = pc::ticks_at(clock.now_us());
    while (!line.tx_ready()) {
        if (pc::ticks_at(clock.now_us()) - start >= plotter::put_timeout) return false;
        pc::wait_for_tick_or_line(clock, &line, pc::WakeOn::serial_output);
    }
    return true;
}

}  // namespace

plotter::EncodedFrame stop_frame() { return plotter::encode_frame(plotter::stop_frame); }

void send_host_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer,
                     const plotter::EncodedFrame& frame) {
    send_host_bytes(line, clock, observer, frame);
}

void send_host_bytes(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer,
                     std::span<const std::uint8_t> bytes) {
    if (line.gone()) return;
    for (std::uint8_t byte : bytes) {
        const bool ready = wait_for_transmitter(line, clock);
        if (ready) line.tx(byte);
        if (!observer) continue;
        const std::uint32_t tick = pc::ticks_at(clock.now_us());
        if (ready)
            observer->byte_sent(tick, byte);
        else
            observer->byte_dropped(tick, byte);
    }
    // What comes next (a pause, the operator's keys) may wait: the bytes go
    // out first, and a pause starts where the wire is.
    pc::wait_for_line_to_settle(clock, &line);
}

void send_host_motion(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer,
                      const plotter::EncodedFrame& frame, const std::function<void()>& each_turn) {
    if (line.gone()) return;
    send_host_frame(line, clock, observer, frame);
    auto tick = [&clock] { return pc::ticks_at(clock.now_us()); };
    if (observer) observer->reply_wait(tick(), true);
    const std::uint32_t start = tick();
    for (;;) {
        if (line.rx_ready()) {
            const std::uint8_t byte = line.rx();
            if (observer) observer->byte_received(tick(), byte);
            break;
        }
        if (tick() - start >= plotter::get_timeout || line.gone()) {
            if (observer) observer->reply_timed_out(tick());
            break;
        }
        if (each_turn) each_turn();
        pc::wait_for_tick_or_line(clock, &line, pc::WakeOn::serial_input);
    }
    if (observer) observer->reply_wait(tick(), false);
}

void host_pause(pc::Clock& clock, pc::LinkObserver* observer, unsigned ms) {
    if (observer) observer->pausing(pc::ticks_at(clock.now_us()), true);
    const std::uint64_t deadline = clock.now_us() + std::uint64_t{ms} * 1000;
    while (clock.now_us() < deadline) clock.wait_until(deadline, -1, 0);
    if (observer) observer->pausing(pc::ticks_at(clock.now_us()), false);
}

void send_stop_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer) {
    send_host_frame(line, clock, observer, stop_frame());
}

}  // namespace host
