// The timer services on the current machine's clock.
#include "pc/timer.h"

#include <poll.h>

#include "pc/idle_wait.h"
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
    // The transmitter empties on time, which the line's next event tells;
    // only input comes with a descriptor event.
    const short events = what == WakeOn::serial_input ? POLLIN : 0;
    wait_for_tick_or_line(*m.clock, m.uart.line(), events);
}

}  // namespace pc
