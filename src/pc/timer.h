// The timer services the program calls: the tick counter, a pause, and the
// idle step of a poll loop.
#pragma once

#include <cstdint>

namespace pc {

// The tick counter, 18.2 ticks per second, counting up from program start.
std::uint32_t bios_ticks();

// Pauses for the given number of milliseconds.
void delay(unsigned ms);

// What an idle turn of a poll loop is waiting for.
enum class WakeOn { tick, serial_input, serial_output };

// One idle turn: returns at the next clock tick, or as soon as the serial
// line can deliver (serial_input) or take (serial_output) a byte. Poll loops
// call it whenever they find the port not ready, so waiting costs no CPU.
void idle(WakeOn what);

}  // namespace pc
