// One idle turn of a poll loop: wait for the next clock tick, or less when
// the serial line can serve sooner, as the CPU's halt instruction returns at
// the next interrupt. The program's idle and the host's own sends both wait so.
#pragma once

#include "pc/clock.h"
#include "pc/serial_line.h"

namespace pc {

// Waits until the next tick begins, or until `line` (if any) may turn ready
// by itself, or, with `poll_events` other than 0, until its descriptor is
// ready for them.
inline void wait_for_tick_or_line(Clock& clock, SerialLine* line, short poll_events) {
    const std::uint64_t now = clock.now_us();
    std::uint64_t deadline = tick_start_us(full_ticks_at(now) + 1);
    int fd = -1;
    short events = 0;
    if (line) {
        // Only a change still to come can end the wait early; one that has
        // already happened is what the caller found not to be enough.
        const std::uint64_t next = line->next_event_us();
        if (next > now && next < deadline) deadline = next;
        if (poll_events != 0) {
            fd = line->poll_fd();
            events = poll_events;
        }
    }
    clock.wait_until(deadline, fd, events);
}

}  // namespace pc
