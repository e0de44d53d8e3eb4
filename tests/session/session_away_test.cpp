// A serial device that goes where no command of the operator's holds it, or
// stays away, in the session itself on fakes: at the exit frame Esc ends
// the run, and headless a device that stays away too long ends it; during a
// pause the loss shows at once and one Space continues once it is back; at
// the menu the device is watched, shown gone and taken up again, with the
// stop frame a command ended while it was away still owed to it; a scripted
// Esc reaches the hold it is for.
#include <gtest/gtest.h>

#include <string>

#include "frames.h"
#include "lines_of.h"
#include "process/timing.h"
#include "session_rig.h"

namespace test {
namespace {

using frames::operator+;

// A jog forward, then down from it to the exit entry.
const std::string jog_then_exit =
    std::string(to_rails_forward) + ",down,down,down,down,down,down,down,down,down,enter";
const host::KeyBytes enter = {13};
// From the jog's entry down to the exit entry.
const host::KeyBytes to_exit = {0, 80, 0, 80, 0, 80, 0, 80, 0, 80, 0, 80, 0, 80, 0, 80, 0, 80, 13};

bool contains(const Words& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The exit frame (the run's third) finds the device gone; it does not come
// back for an hour.
void lose_the_exit_frame(SessionRig& rig) {
    rig.set_up_device = [](FakeDevice& device) {
        device.go_away_at(3, 1);
        device.away_for_us = 3'600'000'000;
    };
}

TEST(SessionAway, EscAtTheExitFrameEndsTheRunItsFrameGivenUp) {
    SessionRig rig;
    rig.keys(jog_then_exit);
    lose_the_exit_frame(rig);
    rig.terminal.step([&] { return rig.terminal.showing("line gone"); }, esc);
    EXPECT_EQ(rig.run(), 0);
    EXPECT_TRUE(
        contains(rig.terminal.statuses, "line gone: frame 3 cut off at 0/15 bytes — Esc ends the run"));
    // At the menu, where the run ends, the row leads with it.
    EXPECT_TRUE(contains(rig.terminal.statuses,
                         "serial device /dev/plotter away: the run ended with Esc, frame 3 given up"));
    EXPECT_EQ(rig.plotter.frames(), (Words{"start", "F 40"}));
    EXPECT_TRUE(rig.plotter.closed);
    // The trace shows the frame as far as it left: not at all.
    EXPECT_NE(rig.trace().find(
                  " > (nothing sent)  # incomplete frame, 0 of 15 bytes (1 more offered, never sent)\n"),
              std::string::npos)
        << rig.trace();
}

// Headless, nobody presses Esc: a device away longer than --give-up-after
// ends the run with exit status 3, saying so; a scripted Esc at the hold
// ends it as the operator's would.
TEST(SessionAway, HeadlessAHoldAtTheExitFrameEndsByTheLimitOrAScriptedEsc) {
    const struct {
        const char* what;
        std::string keys;
        int status;
        std::string told;
    } cases[] = {
        {"the limit", jog_then_exit, 3,
         "plotter: serial device /dev/plotter not back after 30 s (--give-up-after): the run ends\n"},
        {"esc@2", jog_then_exit + ",esc@2", 0,
         "plotter: serial device /dev/plotter away: the run ended with Esc, frame 3 given up\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionRig rig;
        rig.options.headless = true;
        rig.options.give_up_after_s = 30;
        rig.keys(c.keys);
        lose_the_exit_frame(rig);
        EXPECT_EQ(rig.run(), c.status);
        EXPECT_EQ(rig.errors.str(),
                  "plotter: serial device /dev/plotter went away: frame 3 was cut off after 0 of 15 bytes; "
                  "held until "
                  "it is back\n" +
                      c.told);
        EXPECT_EQ(rig.plotter.frames(), (Words{"start", "F 40"}));
    }
    SessionRig rig;
    rig.options.headless = true;
    rig.options.give_up_after_s = 30;
    rig.keys(jog_then_exit);
    lose_the_exit_frame(rig);
    const std::uint64_t start = rig.wall.now();
    rig.run();
    EXPECT_GE(rig.wall.now() - start, 30'000'000u);
    EXPECT_LT(rig.wall.now() - start, 31'000'000u);
}

// With a terminal, an operator is there to decide: a device away for longer
// than --give-up-after (ten minutes by default) holds the run until it is
// back and the operator goes on; the limit is for headless runs.
TEST(SessionAway, WithATerminalTheHoldOutlastsTheHeadlessLimit) {
    SessionRig rig;
    rig.keys(jog_then_exit);
    rig.set_up_device = [](FakeDevice& device) {
        device.go_away_at(3, 1);
        device.away_for_us = 700'000'000;
    };
    rig.terminal.patience = 100'000;  // turns of the hold, every 55 ms, for the whole while
    rig.terminal.step([&] { return rig.terminal.showing("Space continues, Esc ends the run"); }, space);
    const std::uint64_t start = rig.wall.now();
    EXPECT_EQ(rig.run(), 0);
    EXPECT_GE(rig.wall.now() - start, 700'000'000u);
    EXPECT_EQ(rig.plotter.frames(), (Words{"start", "F 40", "stop"}));
}

// The device goes while the job is paused, pen up: the pause says so at
// once, Space cannot continue it while the device is away, and one Space
// continues once it is back.
TEST(SessionAway, ADeviceThatGoesDuringAPauseShowsAtOnceAndOneSpaceContinues) {
    const PlotterRecord plain = uninterrupted(job_then_exit);
    SessionRig rig;
    rig.keys(job_then_exit);
    rig.terminal.step(frames_taken(rig, 57), space);
    rig.terminal.step([&] { return rig.terminal.showing("paused — Space continues"); }, {},
                      [&] { rig.device->go_away_now(); });
    rig.terminal.step([&] { return rig.terminal.showing("paused; line gone"); }, space);  // does nothing yet
    rig.terminal.step([&] { return rig.terminal.showing("paused; line back"); }, space);
    ASSERT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.plotter.frames(),
              (plain.frames(0, 57) + Words{"up 10", "free"} + plain.frames(57, plain.taken.size())));
    EXPECT_TRUE(contains(rig.terminal.statuses, "paused; line gone — Esc ends the command | "));
    EXPECT_TRUE(
        contains(rig.terminal.statuses, "paused; line back — Space continues, Esc ends the command | "));
    const Words notes = rig.host_notes();
    EXPECT_TRUE(contains(notes, "held: the host's pen-up frame (carriage_up 10 speed 80) had left whole"));
    EXPECT_EQ(rig.plotter.reopens, 1);
    // While paused, the row says so once, first, and the job is held, not plotting.
    std::string paused;
    for (const std::string& status : rig.terminal.statuses)
        if (status.rfind("paused — ", 0) == 0) paused = status;
    EXPECT_EQ(paused.rfind("paused — Space continues, Esc ends the command | /dev/plotter  frames 57/?", 0),
              0u)
        << paused;
    EXPECT_EQ(occurrences(paused, "paused"), 1u) << paused;
    EXPECT_EQ(paused.find("plotting"), std::string::npos) << paused;
    EXPECT_TRUE(paused.ends_with("  held")) << paused;
}

// Between commands: the device goes at the menu, which shows it gone,
// opens it again once it is back and shows the link idle, with nothing
// held and nothing in doubt; the next jog goes as any other.
TEST(SessionAway, AtTheMenuTheDeviceIsWatchedAndTakenUpAgain) {
    SessionRig rig;
    rig.keys(to_rails_forward);
    bool went = false;
    std::uint64_t went_us = 0, shown_gone_us = 0, shown_back_us = 0;  // on the wall
    rig.terminal.step(frames_taken(rig, 2), {}, [&] {
        rig.device->go_away_now();
        went = true;
        went_us = rig.wall.now();
    });
    rig.terminal.step([&] { return rig.terminal.showing("DEVICE GONE"); }, {},
                      [&] { shown_gone_us = rig.wall.now(); });
    rig.terminal.step([&] { return went && rig.terminal.showing("  idle"); }, enter,
                      [&] { shown_back_us = rig.wall.now(); });
    rig.terminal.step(frames_taken(rig, 3), to_exit);
    ASSERT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.plotter.frames(), (Words{"start", "F 40", "F 40", "stop"}));
    EXPECT_EQ(rig.host_notes(),
              (Words{"serial device gone", "serial device /dev/plotter went away at the menu",
                     "serial device back: /dev/plotter opened again (/dev/ttyUSB7)"}));
    EXPECT_EQ(rig.terminal.positions.back(), "x->0 y->80");
    // Seen within a look of the device's going and of its return.
    EXPECT_LE(shown_gone_us - went_us, host::node_check_interval_us);
    EXPECT_LE(shown_back_us - went_us, FakeDevice::default_away_us + host::reopen_interval_us);
}

// Esc while the device is away ends the command; the stop frame it owes
// goes out once the device is back, at the menu, which no longer shows it
// gone, and is owed still if the device goes again in the middle of it.
// The trace shows the frame cut off as far as it left.
TEST(SessionAway, EscWhileTheDeviceIsAwayOwesTheStopFrameUntilItIsBack) {
    const struct {
        std::size_t byte;  // of the jog's frame, at which the device goes
        Words taken;
        const char* held;
        const char* given_up;
        std::size_t stop_byte = 0;  // of the owed stop frame, at which it goes again
        bool stop_drained = true;   // its bytes written then had left
    } cases[] = {
        {1,
         {"start", "stop", "stop"},
         "held: frame 2 was cut off after 0 of 15 bytes",
         " > (nothing sent)  # incomplete frame, 0 of 15 bytes (1 more offered, never sent)\n"},
        {7,
         {"start", "bad 41 5A 31 28 50 00", "stop", "stop"},
         "held: frame 2 (rails_forward 40) was cut off after 6 of 15 bytes",
         " > 41 5A 31 28 50 00  # incomplete frame, 6 of 15 bytes (1 more offered, never sent)\n"},
        {7,
         {"start", "bad 41 5A 31 28 50 00", "bad 41 5A 30 00", "stop", "stop"},
         "held: frame 2 (rails_forward 40) was cut off after 6 of 15 bytes",
         " > 41 5A 31 28 50 00  # incomplete frame, 6 of 15 bytes (1 more offered, never sent)\n",
         5},
        {7,
         {"start", "bad 41 5A 31 28 50 00", "bad 41 5A 30 00 00 00 00 00 00 00 00 00 00 00", "stop", "stop"},
         "held: frame 2 (rails_forward 40) was cut off after 6 of 15 bytes",
         " > 41 5A 31 28 50 00  # incomplete frame, 6 of 15 bytes (1 more offered, never sent)\n",
         15,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        SessionRig rig;
        rig.keys(to_rails_forward);
        rig.set_up_device = [&c](FakeDevice& device) {
            device.go_away_at(2, c.byte);
            if (c.stop_byte) device.go_again_at(c.stop_byte, c.stop_drained);
        };
        bool ended = false;
        rig.terminal.step([&] { return rig.terminal.showing("line gone"); }, esc, [&] { ended = true; });
        rig.terminal.step([&] { return ended && rig.terminal.showing("DEVICE GONE"); }, {});
        rig.terminal.step([&] { return rig.plotter.whole() == 2 && rig.terminal.showing("  idle"); },
                          to_exit);
        ASSERT_EQ(rig.run(), 0) << rig.trace();
        EXPECT_EQ(rig.plotter.frames(), c.taken);
        EXPECT_EQ(rig.terminal.positions.back(), "x->0 y->0");
        const Words notes = rig.host_notes();
        EXPECT_TRUE(contains(notes, c.held));
        EXPECT_TRUE(contains(notes, "host: the stop frame goes once the serial device is back"));
        EXPECT_TRUE(contains(notes, "host: the stop frame owed since the command ended"));
        EXPECT_NE(rig.trace().find(c.given_up), std::string::npos) << rig.trace();
    }
}

// Headless, esc@1 comes due while the jog runs unheld; it waits for the
// hold the device's loss makes, and ends the jog there, instead of being
// used up before it.
TEST(SessionAway, AScriptedEscReachesTheDeviceHold) {
    SessionRig rig;
    rig.options.headless = true;
    rig.options.on_reconnect = host::OnReconnect::go_on;
    rig.keys(std::string(to_rails_forward) + ",esc@1,down,down,down,down,down,down,down,down,down,enter");
    rig.set_up_device = [](FakeDevice& device) { device.go_away_at(2, 7); };
    ASSERT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.plotter.frames(), (Words{"start", "bad 41 5A 31 28 50 00", "stop", "stop"}));
    EXPECT_NE(rig.errors.str().find("plotter: command ended\n"), std::string::npos) << rig.errors.str();
}

}  // namespace
}  // namespace test
