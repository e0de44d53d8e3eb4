// The timer services on the current machine's clock.
#include "pc/timer.h"

#include <poll.h>

#include "pc/machine.h"

namespace pc {

namespace {

void run_idle_hook() {
    if (machine().on_idle) machine().on_idle();
}

}  // namespace

std::uint32_t bios_ticks() { return ticks_at(machine().clock->now_us()); }

void delay(unsigned ms) {
    Machine& m = machine();
    if (m.observer) m.observer->pausing(bios_ticks(), true);
    const std::uint64_t deadline = m.clock->now_us() + std::uint64_t{ms} * 1000;
    while (m.clock->now_us() < deadline) {
        run_idle_hook();
        m.clock->wait_until(deadline, -1, 0);
    }
    if (m.observer) m.observer->pausing(bios_ticks(), false);
}

void idle(WakeOn what) {
    run_idle_hook();
    Machine& m = machine();
    const std::uint64_t now = m.clock->now_us();
    std::uint64_t deadline = tick_start_us(full_ticks_at(now) + 1);
    int fd = -1;
    short events = 0;
    if (SerialLine* line = m.uart.line()) {
        // Only a change still to come can end the wait early; one that has
        // already happened is what the caller found not to be enough.
        std::uint64_t next = line->next_event_us();
        if (next > now && next < deadline) deadline = next;
        if (what != WakeOn::tick) {
            fd = line->poll_fd();
            events = what == WakeOn::serial_input ? POLLIN : POLLOUT;
        }
    }
    m.clock->wait_until(deadline, fd, events);
}

}  // namespace pc
