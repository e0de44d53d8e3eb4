#include "line/stop_frame.h"

#include "pc/idle_wait.h"
#include "wire/commands.h"

namespace host {

namespace {

std::uint32_t tick_of(pc::Clock& clock) { return pc::ticks_at(clock.now_us()); }

// Whether the wait gives up on a line that is gone: only once a turn has
// seen it gone and not held the run for it. A line found gone by the look
// that follows a turn (a write or a read that failed just then) gets a turn
// of its own first, which holds the run for it.
bool given_up(const HostLine& line, bool gone_before_turn, const HostTurn& each_turn) {
    return line.gone() && (gone_before_turn || !each_turn);
}

// The turn comes before the time is looked at, so that a hold it makes
// (with the clock standing still) counts against no time-out.
bool wait_for_transmitter(HostLine& line, pc::Clock& clock, const HostTurn& each_turn) {
    const std::uint32_t start = tick_of(clock);
    for (;;) {
        if (line.tx_ready()) return true;
        const bool gone_before_turn = line.gone();
        const std::uint64_t looked = clock.now_us();
        if (each_turn) {
            each_turn();
            if (line.tx_ready()) return true;
        }
        if (given_up(line, gone_before_turn, each_turn)) return false;
        if (line.gone()) continue;
        if (tick_of(clock) - start >= plotter::put_timeout) return false;
        pc::wait_for_tick_or_line(clock, &line, pc::WakeOn::serial_output, looked);
    }
}

}  // namespace

wire::Frame stop_frame() { return wire::encode({wire::stop_start, 0, 0}); }

bool send_host_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer, const wire::Frame& frame,
                     const HostTurn& each_turn) {
    return send_host_bytes(line, clock, observer, frame, each_turn);
}

bool send_host_bytes(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer,
                     std::span<const std::uint8_t> bytes, const HostTurn& each_turn) {
    // A device found gone since the last turn is held for before the frame.
    if (line.gone() && each_turn) each_turn();
    if (line.gone()) return false;
    std::size_t offered = 0;
    for (std::uint8_t byte : bytes) {
        const bool ready = wait_for_transmitter(line, clock, each_turn);
        if (!ready && line.gone()) {
            if (observer && offered > 0) observer->frame_given_up(tick_of(clock));
            return false;
        }
        if (ready) line.tx(byte);
        ++offered;
        if (!observer) continue;
        if (ready)
            observer->byte_sent(tick_of(clock), byte);
        else
            observer->byte_dropped(tick_of(clock), byte);
    }
    // What comes next (a pause, the operator's keys) may wait: the bytes go
    // out first, and a pause starts where the wire is.
    pc::wait_for_line_to_settle(clock, &line);
    return true;
}

void send_host_motion(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer, const wire::Frame& frame,
                      const HostTurn& each_turn) {
    if (!send_host_frame(line, clock, observer, frame, each_turn)) return;
    if (observer) observer->reply_wait(tick_of(clock), true);
    const std::uint32_t start = tick_of(clock);
    for (;;) {
        if (line.rx_ready()) {
            const std::uint8_t byte = line.rx();
            if (observer) observer->byte_received(tick_of(clock), byte);
            break;
        }
        const bool gone_before_turn = line.gone();
        const std::uint64_t looked = clock.now_us();
        if (each_turn) {
            each_turn();
            if (line.rx_ready()) continue;
        }
        if (given_up(line, gone_before_turn, each_turn) || tick_of(clock) - start >= plotter::get_timeout) {
            if (observer) observer->reply_timed_out(tick_of(clock));
            break;
        }
        if (line.gone()) continue;
        pc::wait_for_tick_or_line(clock, &line, pc::WakeOn::serial_input, looked);
    }
    if (observer) observer->reply_wait(tick_of(clock), false);
}

void host_pause(pc::Clock& clock, pc::LinkObserver* observer, unsigned ms) {
    if (observer) observer->pausing(tick_of(clock), true);
    const std::uint64_t deadline = clock.now_us() + std::uint64_t{ms} * 1000;
    while (clock.now_us() < deadline) clock.wait_until(deadline, -1, 0);
    if (observer) observer->pausing(tick_of(clock), false);
}

void send_stop_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer) {
    send_host_frame(line, clock, observer, stop_frame());
}

}  // namespace host
