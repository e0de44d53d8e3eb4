// The timer services on the current machine's clock.
#include "pc/timer.h"

#include "pc/idle_wait.h"
#include "pc/machine.h"

namespace pc {

namespace {

void run_idle_hook() {
    if (machine().on_idle) machine().on_idle();
}

}  // namespace

std::uint32_t bios_ticks() { return ticks_at(machine().clock->now_us()); }

// The pause is measured from where the wire is: the frame before it has
// gone out as the line's timing says (a pause after a free frame is the
// plotter's time to settle, on the wire).
void delay(unsigned ms) {
    Machine& m = machine();
    wait_for_line_to_settle(*m.clock, m.uart.line());
    if (m.observer) m.observer->pausing(bios_ticks(), true);
    const std::uint64_t deadline = m.clock->now_us() + std::uint64_t{ms} * 1000;
    while (m.clock->now_us() < deadline) {
        run_idle_hook();
        m.clock->wait_until(deadline, -1, 0);
    }
    if (m.observer) m.observer->pausing(bios_ticks(), false);
}

// The caller has just found the port not ready; the host's turn comes
// before the wait, which counts what changed meanwhile.
void idle(WakeOn what) {
    Machine& m = machine();
    const std::uint64_t looked = m.clock->now_us();
    run_idle_hook();
    wait_for_tick_or_line(*m.clock, m.uart.line(), what, looked);
}

}  // namespace pc
