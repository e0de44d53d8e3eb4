// The program's clock on the host: standing still while the run is held,
// and leaving out the time the process was stopped, so that no reply wait
// of the program runs on meanwhile.
#include "line/held_clock.h"

#include <gtest/gtest.h>

#include <memory>

#include "pc/virtual_clock.h"
#include "plotter/link.h"
#include "test_machine.h"

namespace {

// The raw time of a test: a virtual clock the test moves, read through the
// held clock that owns this view of it.
struct RawView : pc::Clock {
    explicit RawView(pc::VirtualClock& raw) : raw(raw) {}
    std::uint64_t now_us() override { return raw.now_us(); }
    bool wait_until(std::uint64_t deadline_us, int fd, short events) override {
        return raw.wait_until(deadline_us, fd, events);
    }
    bool run_ahead_to(std::uint64_t us) override { return raw.run_ahead_to(us); }
    pc::VirtualClock& raw;
};

struct Clocks {
    pc::VirtualClock raw;
    unsigned continues = 0;
    host::HeldClock held{std::make_unique<RawView>(raw), [this] { return continues; }};
};

TEST(HeldClock, StandsStillWhileHeldAndGoesOnFromThere) {
    Clocks c;
    c.raw.advance_us(1000);
    EXPECT_EQ(c.held.now_us(), 1000u);
    c.held.hold();
    c.held.hold();  // holds nest
    c.raw.advance_us(5000);
    EXPECT_EQ(c.held.now_us(), 1000u);
    c.held.release();
    c.raw.advance_us(5000);
    EXPECT_EQ(c.held.now_us(), 1000u);
    c.held.release();
    EXPECT_EQ(c.held.now_us(), 1000u);
    c.raw.advance_us(300);
    EXPECT_EQ(c.held.now_us(), 1300u);
    EXPECT_EQ(c.held.taken_out_us(), 10'000u);
}

// A run that ends from inside a hold (a signal) lets the clock go on at
// once, from where it stood, so that the stop frame's bytes can take their
// wire time; the holds still to be released change nothing.
TEST(HeldClock, ReleasedAllAtOnceGoesOnFromWhereItStood) {
    Clocks c;
    c.raw.advance_us(1000);
    c.held.hold();
    c.held.hold();
    c.raw.advance_us(5000);
    c.held.release_all();
    EXPECT_FALSE(c.held.held());
    c.raw.advance_us(200);
    EXPECT_EQ(c.held.now_us(), 1200u);
    c.held.release();
    c.held.release();
    EXPECT_EQ(c.held.now_us(), 1200u);
}

// A stop is seen only once the process goes on: the gap since the reading
// before it is taken out, and only that gap.
TEST(HeldClock, AContinueTakesOutTheGapSinceTheLastReading) {
    Clocks c;
    c.raw.advance_us(2000);
    EXPECT_EQ(c.held.now_us(), 2000u);
    c.raw.advance_us(62'000'000);  // stopped
    ++c.continues;
    EXPECT_EQ(c.held.now_us(), 2000u);
    c.raw.advance_us(700);
    EXPECT_EQ(c.held.now_us(), 2700u);
    // A continue with the run held changes nothing the hold leaves.
    c.held.hold();
    c.raw.advance_us(9'000'000);
    ++c.continues;
    EXPECT_EQ(c.held.now_us(), 2700u);
    c.held.release();
    EXPECT_EQ(c.held.now_us(), 2700u);
}

// A wait for a deadline of the program's time waits the same span of raw
// time, held or not.
TEST(HeldClock, WaitsTheSameSpanOfRawTime) {
    Clocks c;
    c.raw.advance_us(10'000);
    c.held.hold();
    c.raw.advance_us(40'000);
    c.held.release();
    c.held.wait_until(15'000, -1, 0);
    EXPECT_EQ(c.raw.now_us(), 55'000u);
    EXPECT_EQ(c.held.now_us(), 15'000u);
    c.held.hold();
    c.held.wait_until(16'000, -1, 0);
    EXPECT_EQ(c.raw.now_us(), 56'000u);
    EXPECT_EQ(c.held.now_us(), 15'000u);
    c.held.release();
}

// Running ahead, as a wait, moves the program's time and the raw time by
// the same span; while held the reading stands still and does not run ahead.
TEST(HeldClock, RunsAheadOnlyWhileNotHeld) {
    Clocks c;
    c.raw.advance_us(10'000);
    c.held.hold();
    c.raw.advance_us(40'000);
    c.held.release();
    EXPECT_TRUE(c.held.run_ahead_to(12'000));
    EXPECT_EQ(c.held.now_us(), 12'000u);
    EXPECT_EQ(c.raw.now_us(), 52'000u);
    c.held.hold();
    EXPECT_FALSE(c.held.run_ahead_to(13'000));
    EXPECT_EQ(c.held.now_us(), 12'000u);
    EXPECT_EQ(c.held.ahead_us(), 0u);
    c.held.release();
}

// The program stopped for 62 s in a jog's reply wait, with the answer in
// while it was stopped: the wait takes the answer (no time-out), and the
// next command waits for its own. Once the clock leaves out the stop, the
// program's time moves on by no more than the wait itself; on a plain
// clock the wait still takes the answer, because the line is looked at
// before the time.
struct StopCase {
    const char* name;
    bool held_clock;
    std::uint32_t max_ticks;
};

class StoppedProgram : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedProgram, TakesTheAnswerThatCameMeanwhile) {
    struct Watch : pc::LinkObserver {
        int timeouts = 0;
        void reply_timed_out(std::uint32_t) override { ++timeouts; }
    } watch;
    test::TestMachine tm;
    unsigned continues = 0;
    host::HeldClock held(std::make_unique<RawView>(tm.clock), [&] { return continues; });
    if (GetParam().held_clock) tm.machine.clock = &held;
    tm.machine.observer = &watch;
    tm.line.answer_delay_ticks = 3;
    bool stopped = false;
    tm.machine.on_idle = [&] {
        if (stopped) return;
        stopped = true;
        tm.clock.advance_us(62'000'000);
        ++continues;
    };
    plotter::uart_open();
    plotter::rails_forward(40, plotter::speed);
    tm.line.answer_byte = 0x07;
    plotter::carriage_right(40, plotter::speed);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(watch.timeouts, 0);
    // Each answer was taken by its own command: none is left over.
    EXPECT_LE(pc::ticks_at(tm.machine.clock->now_us()), GetParam().max_ticks);
    EXPECT_FALSE(tm.line.rx_ready());
    tm.clock.advance_us(10'000'000);
    EXPECT_FALSE(tm.line.rx_ready());
}

INSTANTIATE_TEST_SUITE_P(Clock, StoppedProgram,
                         ::testing::Values(StopCase{"HeldClock", true, 10},
                                           StopCase{"PlainClock", false, 2000}),
                         [](const auto& info) { return info.param.name; });

}  // namespace

// A job brought forward on virtual time hands the clock over at the time it
// reached: the reading jumps there and goes on, held or not.
TEST(HeldClock, SkipsForwardToAReadingAndGoesOnFromIt) {
    Clocks c;
    c.raw.advance_us(1000);
    c.held.skip_to(600'000'000);
    EXPECT_EQ(c.held.now_us(), 600'000'000u);
    c.raw.advance_us(500);
    EXPECT_EQ(c.held.now_us(), 600'000'500u);
    c.held.skip_to(5);  // never back
    EXPECT_EQ(c.held.now_us(), 600'000'500u);
    c.held.hold();
    c.held.skip_to(700'000'000);
    c.raw.advance_us(900);
    EXPECT_EQ(c.held.now_us(), 700'000'000u);
    c.held.release();
    c.raw.advance_us(100);
    EXPECT_EQ(c.held.now_us(), 700'000'100u);
}
