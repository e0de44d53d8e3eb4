// Holding the run: the clock stands still for the whole hold, the operator
// sees why and how to go on, and only Space or Esc ends it.
#include "session/run_hold.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "pc/machine.h"
#include "pc/virtual_clock.h"
#include "terminal/keys.h"

namespace {

struct Fixture {
    pc::VirtualClock* raw = new pc::VirtualClock;  // owned by the held clock
    host::HeldClock clock{std::unique_ptr<pc::Clock>(raw), nullptr};
    host::RunState state = host::RunState::command;
    std::deque<std::uint8_t> keys;  // one a turn, 0 for none
    std::vector<std::string> notices;
    int unanswered = 0;
    host::RunHold hold{clock, state,
                       host::HoldHost{
                           .take_signals = nullptr,
                           .draw = [this] { notices.push_back(hold.notice()); },
                           .next_key =
                               [this](int timeout_ms) {
                                   raw->advance_us(static_cast<std::uint64_t>(timeout_ms) * 1000);
                                   if (keys.empty()) return std::uint8_t{0};
                                   const std::uint8_t key = keys.front();
                                   keys.pop_front();
                                   return key;
                               },
                           .nobody_to_answer = [this] { ++unanswered; },
                       }};
};

TEST(RunHold, EndsOnSpaceOrEscOnlyWithTheClockStandingStill) {
    const struct {
        const char* name;
        std::deque<std::uint8_t> keys;
        host::HoldEnd end;
        std::size_t turns;
    } cases[] = {
        {"Space", {host::hold_continue_key}, host::HoldEnd::resume, 1},
        {"Esc", {host::hold_end_key}, host::HoldEnd::abort, 1},
        {"OtherKeysAndNoneFirst", {0, 'x', 13, 0, host::hold_end_key}, host::HoldEnd::abort, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.raw->advance_us(7000);
        f.keys = c.keys;
        EXPECT_EQ(f.hold.hold("paused"), c.end);
        EXPECT_EQ(f.notices,
                  std::vector<std::string>(c.turns, "paused — Space continues, Esc ends the command"));
        EXPECT_EQ(f.clock.now_us(), 7000u);
        EXPECT_FALSE(f.hold.holding());
        EXPECT_EQ(f.state, host::RunState::command);  // as before the hold
        EXPECT_EQ(f.hold.notice(), "");
    }
}

// Another cause of a hold may keep Space from continuing for a while: the
// notice says so, and a missing key then means nothing yet.
TEST(RunHold, EachTurnMayChangeTheReasonAndWhetherSpaceContinues) {
    Fixture f;
    f.keys = {host::hold_continue_key, 0, host::hold_continue_key};
    int turn = 0;
    const host::HoldEnd end = f.hold.hold("serial device gone", [&] {
        ++turn;
        f.hold.set_can_continue(turn >= 3);
        if (turn == 3) f.hold.set_reason("serial device back");
    });
    EXPECT_EQ(end, host::HoldEnd::resume);
    EXPECT_EQ(f.notices,
              (std::vector<std::string>{"serial device gone — Esc ends the command",
                                        "serial device gone — Esc ends the command",
                                        "serial device back — Space continues, Esc ends the command"}));
    EXPECT_EQ(f.unanswered, 0);
}

// Outside a command (the start or the exit frame) Esc ends the run, and
// the notice says so; a command's hold after it offers its own end again.
TEST(RunHold, OutsideACommandEscEndsTheRun) {
    Fixture f;
    f.state = host::RunState::menu;
    f.keys = {0, host::hold_end_key};
    int turn = 0;
    EXPECT_EQ(f.hold.hold("line gone", [&] { f.hold.set_can_continue(++turn > 1); }), host::HoldEnd::abort);
    EXPECT_EQ(f.notices, (std::vector<std::string>{"line gone — Esc ends the run",
                                                   "line gone — Space continues, Esc ends the run"}));
    EXPECT_EQ(f.state, host::RunState::menu);
    f.state = host::RunState::command;
    f.keys = {host::hold_end_key};
    EXPECT_EQ(f.hold.hold("paused"), host::HoldEnd::abort);
    EXPECT_EQ(f.notices.back(), "paused — Space continues, Esc ends the command");
}

// A device that came back may end the hold by itself (--on-reconnect
// continue): the hold ends at that turn, with no key and nobody asked.
TEST(RunHold, EachTurnMayEndTheHoldWithoutAKey) {
    Fixture f;
    f.keys = {host::hold_continue_key, 0, 0, 0};
    int turn = 0;
    const host::HoldEnd end = f.hold.hold("serial device gone", [&] {
        ++turn;
        f.hold.set_can_continue(false);
        if (turn == 3) f.hold.go_on();
    });
    EXPECT_EQ(end, host::HoldEnd::resume);
    EXPECT_EQ(turn, 3);
    EXPECT_EQ(f.notices.size(), 2u);  // the turn that ended it drew nothing
    EXPECT_EQ(f.unanswered, 0);
    f.keys = {0, host::hold_continue_key};
    EXPECT_EQ(f.hold.hold("paused"), host::HoldEnd::resume);  // a later hold waits for its Space again
    EXPECT_EQ(f.unanswered, 1);
}

TEST(RunHold, NobodyToAnswerIsToldOfEveryTurnWithoutAKey) {
    Fixture f;
    f.keys = {0, 0, host::hold_continue_key};
    EXPECT_EQ(f.hold.hold("paused"), host::HoldEnd::resume);
    EXPECT_EQ(f.unanswered, 2);
}

// A signal ends the run from inside the hold: the clock goes on again.
TEST(RunHold, ASignalInTheHoldLeavesTheClockGoing) {
    Fixture f;
    host::HoldHost signalled;
    signalled.take_signals = [] { throw pc::Halt{143}; };
    host::RunHold hold(f.clock, f.state, signalled);
    EXPECT_THROW(hold.hold("paused"), pc::Halt);
    EXPECT_FALSE(f.clock.held());
    EXPECT_FALSE(hold.holding());
}

}  // namespace
