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
    // Takes a byte. A line may hold it back until its time on the wire has
    // come, or until send_held(): while the program fills the transmitter
    // the machine's time runs ahead of the wire (Clock::run_ahead_to).
    virtual void tx(std::uint8_t byte) = 0;

    // The machine time (microseconds) at which rx_ready or tx_ready may turn
    // true by itself, so that an idle wait can wake in time.
    virtual std::uint64_t next_event_us() { return no_event; }
    // The same for rx_ready alone, for a wait that only input can end; a
    // byte that poll_fd() will tell of is not counted.
    virtual std::uint64_t next_input_us() { return next_event_us(); }
    // A descriptor that turns readable when a byte comes in, or -1. When
    // the line can take a byte again is told by next_event_us alone: a
    // transmitter empties on time, and a descriptor's POLLOUT says only that
    // the kernel has room, long before the bytes have left.
    virtual int poll_fd() const { return -1; }

    // Hands on what tx() has held back. The machine calls it before it
    // really waits, and before the host takes a turn that may wait.
    virtual void send_held() {}
    // What a wait on poll_fd() for input found: it turned readable (a byte,
    // or a hang-up), or it stayed quiet until the wait's end. A line that
    // knows it is quiet need not ask the kernel at every look at its status.
    virtual void input_polled(bool) {}
    // The machine time from which the wire is where the line's timing said
    // when it took its last byte: later when the bytes went out late, or a
    // device's own queue is behind. A pause of the program starts there.
    virtual std::uint64_t settled_us() { return 0; }
};

}  // namespace pc
