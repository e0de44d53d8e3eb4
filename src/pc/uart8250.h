// A model of the 8250 UART's registers, as the program reaches them through
// I/O ports base+0 .. base+7. Line settings go to the SerialLine behind it.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/serial_line.h"

namespace pc {

inline constexpr std::uint16_t com2_base = 0x2F8;
inline constexpr unsigned uart_clock_hz = 1'843'200;

class Uart8250 {
public:
    void attach(SerialLine* line) { line_ = line; }
    SerialLine* line() const { return line_; }

    std::uint8_t read(int reg);  // reg = port - base, 0..7
    void write(int reg, std::uint8_t value);

    LineSettings settings() const;
    std::uint8_t lcr() const { return lcr_; }
    std::uint8_t ier() const { return ier_; }
    std::uint8_t mcr() const { return mcr_; }
    std::uint16_t divisor() const { return divisor_; }

    // Told of every byte that leaves through THR and arrives through RBR.
    std::function<void(std::uint8_t)> on_sent;
    std::function<void(std::uint8_t)> on_received;

private:
    bool dlab() const { return lcr_ & 0x80; }
    void push_settings();

    SerialLine* line_ = nullptr;
    std::uint8_t lcr_ = 0, ier_ = 0, mcr_ = 0, scratch_ = 0;
    std::uint16_t divisor_ = 0;
};

}  // namespace pc
