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

}  // namespace pc
