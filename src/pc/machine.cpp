#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>

#include "pc/clock.h"

namespace pc {

namespace {
Machine* current = nullptr;
}  // namespace

Machine& machine() {
    if (!current) {
        std::fputs("pc: no machine is current\n", stderr);
        std::abort();
    }
    return *current;
}

// The UART tells the observer, if any, of every byte that crosses it.
Machine::Machine() {
    uart.on_sent = [this](std::uint8_t byte) {
        if (observer) observer->byte_sent(ticks_at(clock->now_us()), byte);
    };
    uart.on_received = [this](std::uint8_t byte) {
        if (observer) observer->byte_received(ticks_at(clock->now_us()), byte);
    };
}

MachineScope::MachineScope(Machine& m) : previous_(current) { current = &m; }
MachineScope::~MachineScope() { current = previous_; }

// 18.2 ticks a second: tick = floor(us * 182 / 10^7).
std::uint64_t full_ticks_at(std::uint64_t us) {
    return us / 10'000'000 * 182 + (us % 10'000'000) * 182 / 10'000'000;
}

std::uint32_t ticks_at(std::uint64_t us) { return static_cast<std::uint32_t>(full_ticks_at(us)); }

std::uint64_t tick_start_us(std::uint64_t tick) {
    // The smallest us with floor(us * 182 / 10^7) >= tick.
    return (tick / 182) * 10'000'000 + ((tick % 182) * 10'000'000 + 181) / 182;
}

}  // namespace pc
