// Holding the run while something other than the operator is awaited (a
// serial device to come back): Space does nothing meanwhile, no one is
// asked for a key that cannot help, and the hold can end by itself.
#include "host/run_hold.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "host/keys.h"
#include "pc/virtual_clock.h"

namespace {

struct Held {
    std::deque<std::uint8_t> keys;  // 0: no key this turn
    int nobody_calls = 0;
    host::HeldClock clock{std::make_unique<pc::VirtualClock>(), nullptr};
    host::RunHold hold{clock, [this] {
                           host::HoldHost h;
                           h.next_key = [this](int) {
                               if (keys.empty()) return std::uint8_t{0};
                               const std::uint8_t key = keys.front();
                               keys.pop_front();
                               return key;
                           };
                           h.nobody_to_answer = [this] { ++nobody_calls; };
                           return h;
                       }()};
};

TEST(RunHold, WaitsForTheDeviceBeforeSpaceCountsAndCanEndByItself) {
    Held h;
    h.keys = {host::hold_continue_key, 0, 0};
    int turns = 0;
    std::string notice_while_waiting;
    const host::HoldEnd end = h.hold.hold("line gone", [&] {
        ++turns;
        h.hold.set_can_continue(false);
        if (turns == 1) notice_while_waiting = h.hold.notice();
        if (turns == 4) h.hold.go_on();
    });
    EXPECT_EQ(end, host::HoldEnd::resume);
    EXPECT_EQ(turns, 4);  // the Space of the first turn did not end it
    EXPECT_EQ(h.nobody_calls, 0);
    EXPECT_EQ(notice_while_waiting, "line gone — Esc ends the command");
    EXPECT_EQ(h.hold.notice(), "");
}

TEST(RunHold, OnceItCanContinueSpaceEndsItAndAMissingKeyIsNobodysAnswer) {
    Held h;
    h.keys = {0, host::hold_continue_key};
    std::string notice;
    const host::HoldEnd end = h.hold.hold("line gone", [&] {
        h.hold.set_reason("line back");
        notice = h.hold.notice();
    });
    EXPECT_EQ(end, host::HoldEnd::resume);
    EXPECT_EQ(h.nobody_calls, 1);
    EXPECT_EQ(notice, "line back — Space continues, Esc ends the command");
    h.keys = {host::hold_end_key};
    EXPECT_EQ(h.hold.hold("line gone", [&] { h.hold.set_can_continue(false); }), host::HoldEnd::abort);
}

}  // namespace
