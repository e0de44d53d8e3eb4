// One idle turn of a poll loop: wait for the next clock tick, or less when
// the serial line can serve sooner, as the CPU's halt instruction returns at
// the next interrupt. The program's idle and the host's own sends both wait
// so, and a pause starts once the wire is where the line's timing says.
#pragma once

#include <poll.h>

#include "pc/clock.h"
#include "pc/serial_line.h"
#include "pc/timer.h"

namespace pc {

// Waits until the next tick begins, or until `line` (if any) may turn ready
// by itself, or until its descriptor turns readable. `looked_us` is when the
// caller found the line not ready: a tick, or what it waits for, that came
// after that (while the host had its turn) ends the wait at once. A wait for
// the transmitter alone, whose end the line's timing knows, lets the clock
// run ahead to it instead when it may: the program then hands the line
// several bytes between two real waits, and the line writes them at once.
inline void wait_for_tick_or_line(Clock& clock, SerialLine* line, WakeOn what, std::uint64_t looked_us) {
    std::uint64_t deadline = tick_start_us(full_ticks_at(looked_us) + 1);
    const std::uint64_t now = clock.now_us();
    if (deadline <= now) return;
    if (!line) {
        clock.wait_until(deadline, -1, 0);
        return;
    }
    const bool for_output = what == WakeOn::serial_output;
    const bool for_input = what == WakeOn::serial_input;
    if ((for_output && line->tx_ready()) || (for_input && line->rx_ready())) return;
    // Only a change still to come can end the wait early.
    const std::uint64_t next = for_input ? line->next_input_us() : line->next_event_us();
    const bool line_first = next > now && next < deadline;
    if (line_first) deadline = next;
    if (for_output && line_first && clock.run_ahead_to(deadline)) return;
    line->send_held();
    // One poll for everything the line may bring meanwhile; a byte already
    // waiting needs no descriptor to say so.
    const int fd = line->rx_ready() ? -1 : line->poll_fd();
    const bool readable = clock.wait_until(deadline, fd, fd >= 0 ? POLLIN : 0);
    if (fd >= 0) line->input_polled(readable);
}

inline void wait_for_tick_or_line(Clock& clock, SerialLine* line, WakeOn what) {
    wait_for_tick_or_line(clock, line, what, clock.now_us());
}

// Before a pause: what the line holds goes out, and the pause waits until
// the wire has caught up with the line's timing (nothing to wait for unless
// the bytes went out late or the device's queue is behind).
inline void wait_for_line_to_settle(Clock& clock, SerialLine* line) {
    if (!line) return;
    line->send_held();
    const std::uint64_t settled = line->settled_us();
    if (settled > clock.now_us()) clock.wait_until(settled, -1, 0);
}

}  // namespace pc
