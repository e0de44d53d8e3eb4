// What stands behind the UART: a real serial device, the simulated plotter,
// or a test script. The UART model turns register accesses into calls here.
#pragma once

#include <cstdint>
#include <limits>

namespace pc {

struct LineSettings {
    unsigned baud = 0;  // 0 until a divisor has been set
    int data_bits = 5;
    char parity = 'N';  // 'N', 'O', 'E', 'M' or 'S'
    int stop_bits = 1;
    bool break_on = false;
    bool dtr = false;
    bool rts = false;
    bool operator==(const LineSettings&) const = default;
};

inline constexpr std::uint64_t no_event = std::numeric_limits<std::uint64_t>::max();

class SerialLine {
public:
    virtual ~SerialLine() = default;

    virtual void configure(const LineSettings&) {}
    virtual bool rx_ready() = 0;    // a received byte is waiting
    virtual std::uint8_t rx() = 0;  // takes it; 0 when none is waiting
    virtual bool tx_ready() = 0;    // the line can take a byte now
    virtual void tx(std::uint8_t byte) = 0;

    // The machine time (microseconds) at which rx_ready or tx_ready may turn
    // true by itself, so that an idle wait can wake in time.
    virtual std::uint64_t next_event_us() { return no_event; }
    // A descriptor that turns readable when a byte comes in, or -1. When
    // the line can take a byte again is told by next_event_us alone: a
    // transmitter empties on time, and a descriptor's POLLOUT says only that
    // the kernel has room, long before the bytes have left.
    virtual int poll_fd() const { return -1; }
};

}  // namespace pc
