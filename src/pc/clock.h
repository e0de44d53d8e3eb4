// Time on the machine: a microsecond clock from machine start, the 18.2 Hz
// tick counter derived from it, and idle waits that cost no CPU.
#pragma once

#include <cstdint>

namespace pc {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t now_us() = 0;
    // Waits until now_us() reaches deadline_us, or earlier when fd (if not
    // -1) becomes ready for the poll events given. True when it did.
    virtual bool wait_until(std::uint64_t deadline_us, int fd, short poll_events) = 0;
    // Lets the reading reach `us` at once, without waiting, when the clock
    // may run that far ahead of the time outside the machine; false when the
    // caller has to wait instead. Only a wait whose end the machine itself
    // knows (its transmitter emptying at the line's rate) is passed so.
    virtual bool run_ahead_to(std::uint64_t) { return false; }
    // How far the reading has run ahead of the time outside the machine.
    virtual std::uint64_t ahead_us() { return 0; }
};

// Ticks of the PC timer (18.2 per second) since machine start: the 32-bit
// counter the program reads, and the full count behind it.
std::uint32_t ticks_at(std::uint64_t us);
std::uint64_t full_ticks_at(std::uint64_t us);
// The first microsecond at which the tick counter reads `tick`.
std::uint64_t tick_start_us(std::uint64_t tick);

}  // namespace pc
