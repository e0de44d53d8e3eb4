// The idle turn and the pause against what the line and the clock tell:
// a wait for the transmitter runs the clock ahead when it may, any real wait
// hands on the held bytes first and polls for input once, a change that
// came during the host's turn ends the wait at once, and a pause starts
// where the wire is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/idle_wait.h"
#include "pc/machine.h"
#include "pc/timer.h"

namespace {

using Calls = std::vector<std::string>;

// A virtual clock that says how it was asked to let time pass.
class RecordingClock : public pc::Clock {
public:
    explicit RecordingClock(Calls& calls) : calls_(calls) {}
    std::uint64_t now_us() override { return now; }
    bool wait_until(std::uint64_t deadline_us, int fd, short) override {
        calls_.push_back("wait to " + std::to_string(deadline_us) + (fd >= 0 ? " polling" : ""));
        if (deadline_us > now) now = deadline_us;
        return false;
    }
    bool run_ahead_to(std::uint64_t us) override {
        if (!may_run_ahead) return false;
        calls_.push_back("ahead to " + std::to_string(us));
        if (us > now) now = us;
        return true;
    }
    std::uint64_t now = 0;
    bool may_run_ahead = true;

private:
    Calls& calls_;
};

// A line whose transmitter frees and whose input is due at times the test
// sets, with a descriptor to poll.
class TimedLine : public pc::SerialLine {
public:
    TimedLine(pc::Clock& clock, Calls& calls) : clock_(clock), calls_(calls) {}
    bool rx_ready() override { return byte_waiting; }
    std::uint8_t rx() override { return 0; }
    bool tx_ready() override { return clock_.now_us() >= holding_free_us; }
    void tx(std::uint8_t) override {}
    std::uint64_t next_event_us() override {
        const std::uint64_t now = clock_.now_us();
        return holding_free_us > now ? holding_free_us : next_input_us();
    }
    std::uint64_t next_input_us() override { return input_us; }
    int poll_fd() const override { return 7; }
    void send_held() override { calls_.push_back("send held"); }
    void input_polled(bool readable) override { calls_.push_back(readable ? "readable" : "quiet"); }
    std::uint64_t settled_us() override { return settled; }

    std::uint64_t holding_free_us = 0;
    std::uint64_t input_us = pc::no_event;
    std::uint64_t settled = 0;
    bool byte_waiting = false;

private:
    pc::Clock& clock_;
    Calls& calls_;
};

constexpr std::uint64_t first_tick_us = 54'946;  // tick 1 begins

struct WaitCase {
    const char* name;
    pc::WakeOn what;
    bool may_run_ahead;
    std::uint64_t holding_free_us;
    std::uint64_t host_turn_us;  // how long the host's turn took before the wait
    bool byte_waiting;
    Calls calls;
    std::uint64_t ends_at;
};

TEST(IdleWait, WaitsForWhatTheLineAndTheClockTell) {
    const WaitCase cases[] = {
        {"the transmitter empties before the tick: the clock runs ahead to it",
         pc::WakeOn::serial_output,
         true,
         1042,
         0,
         false,
         {"ahead to 1042"},
         1042},
        {"a clock that may not run ahead waits, the held bytes sent first",
         pc::WakeOn::serial_output,
         false,
         1042,
         0,
         false,
         {"send held", "wait to 1042 polling", "quiet"},
         1042},
        {"a wait for input is not ended by the transmitter",
         pc::WakeOn::serial_input,
         true,
         1042,
         0,
         false,
         {"send held", "wait to 54946 polling", "quiet"},
         first_tick_us},
        {"the transmitter emptied while the host had its turn: no wait at all",
         pc::WakeOn::serial_output,
         true,
         1042,
         2000,
         false,
         {},
         2000},
        {"a tick came while the host had its turn: no wait at all",
         pc::WakeOn::serial_input,
         true,
         0,
         60'000,
         false,
         {},
         60'000},
        {"a byte already waiting needs no poll",
         pc::WakeOn::serial_output,
         false,
         1042,
         0,
         true,
         {"send held", "wait to 1042"},
         1042},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Calls calls;
        RecordingClock clock(calls);
        clock.may_run_ahead = c.may_run_ahead;
        TimedLine line(clock, calls);
        line.holding_free_us = c.holding_free_us;
        line.byte_waiting = c.byte_waiting;
        const std::uint64_t looked = clock.now;
        clock.now += c.host_turn_us;
        pc::wait_for_tick_or_line(clock, &line, c.what, looked);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(clock.now, c.ends_at);
    }
}

// Held bytes go out before the pause, and the pause is measured from where
// the wire is.
TEST(IdleWait, PauseStartsWhereTheWireIs) {
    Calls calls;
    RecordingClock clock(calls);
    TimedLine line(clock, calls);
    line.settled = 3000;  // the last bytes went out 3 ms late
    pc::Machine machine;
    machine.clock = &clock;
    machine.uart.attach(&line);
    pc::MachineScope scope(machine);
    pc::delay(500);
    EXPECT_EQ(calls, (Calls{"send held", "wait to 3000", "wait to 503000"}));
    EXPECT_EQ(clock.now, 503'000u);
}

}  // namespace
