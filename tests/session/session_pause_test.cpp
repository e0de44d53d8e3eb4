// The operator's pause, in the session itself on fakes: taken at the start
// of the frame after the Space, with the pen raised for it and put back
// with the free frame's settle before the job goes on, the program's clock
// standing still meanwhile; a Space that came too late for its command is
// no pause of the next; Esc and a stop signal end what was paused.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "frames.h"
#include "pc/clock.h"
#include "plotter/link.h"
#include "session_rig.h"

namespace test {
namespace {

using frames::operator+;

// Space as frame 57 of the demo job is answered: the pen is down on the
// paper then, and the pause comes at the start of frame 58.
constexpr std::size_t paused_after = 57;

void pause_after_frame_57(SessionRig& rig) {
    rig.keys(job_then_exit);
    rig.terminal.step(frames_taken(rig, paused_after), space);
}

bool paused(SessionRig& rig) {
    return rig.terminal.showing("paused — Space continues, Esc ends the command");
}

TEST(SessionPause, AtAFrameBoundaryThePenIsLiftedAndPutBackWithItsSettle) {
    const PlotterRecord plain_run = uninterrupted(job_then_exit);
    const Taken& plain = plain_run.taken;
    SessionRig rig;
    pause_after_frame_57(rig);
    // Held for over a second of the host's time before the Space that continues.
    int turns = 0;
    rig.terminal.step([&] { return paused(rig) && ++turns > 20; }, space);
    ASSERT_EQ(rig.run(), 0);

    EXPECT_EQ(rig.plotter.frames(), (plain_run.frames(0, paused_after) + Words{"up 10", "free"} +
                                     plain_run.frames(paused_after, plain.size())));
    EXPECT_EQ(rig.host_notes(), (Words{"paused by the operator", "host: pen up for the pause",
                                       "host: pen down after the pause", "continued"}));
    const Taken& taken = rig.plotter.taken;
    ASSERT_EQ(taken.size(), plain.size() + 2);
    const PlotterRecord::Taken &lifted = taken[paused_after], &put_back = taken[paused_after + 1],
                               &next = taken[paused_after + 2];
    // No time passed for the program while it was held...
    EXPECT_EQ(put_back.tick, lifted.tick);
    // ...and the pen had its settle on the paper before the job went on:
    // the frame after it came as much later as the settle lasts.
    const std::uint64_t settle_us = std::uint64_t{plotter::free_pause_ms} * 1000;
    EXPECT_GE(next.tick - put_back.tick, pc::ticks_at(settle_us));
    EXPECT_EQ(next.us - put_back.us, settle_us + plain[paused_after].us - plain[paused_after - 1].us);
    // From there the job went on as it would have, the settle later.
    std::vector<std::uint64_t> went_on, would_have;
    for (std::size_t i = paused_after; i < plain.size(); ++i) {
        went_on.push_back(taken[i + 2].us);
        would_have.push_back(plain[i].us + settle_us);
    }
    EXPECT_EQ(went_on, would_have);
}

// A jog is one frame: a Space while its answer is awaited has no frame left
// to pause at, and the next command is no later one's pause.
TEST(SessionPause, ASpaceDuringAOneFrameJogLeavesTheNextCommandUnpaused) {
    SessionRig rig;
    rig.keys(std::string(to_rails_forward) + ",enter,down,down,down,down,down,down,down,down,down,enter");
    rig.set_up_device = [](FakeDevice& device) { device.answer_delay_ticks = 2; };
    rig.terminal.step(frames_taken(rig, 2), space);
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.plotter.frames(), (Words{"start", "F 40", "F 40", "stop"}));
    EXPECT_EQ(rig.host_notes(), Words{});
    EXPECT_EQ(rig.terminal.positions.back(), "x->0 y->80");
}

TEST(SessionPause, EscWhilePausedStopsThePlotterAndEndsTheCommand) {
    SessionRig rig;
    pause_after_frame_57(rig);
    rig.terminal.step([&] { return paused(rig); }, esc);
    ASSERT_EQ(rig.run(), 0);
    const PlotterRecord plain_run = uninterrupted(job_then_exit);
    // The host's stop frame, then the program's own at its exit.
    EXPECT_EQ(rig.plotter.frames(), (plain_run.frames(0, paused_after) + Words{"up 10", "stop", "stop"}));
    EXPECT_EQ(rig.host_notes(), (Words{"paused by the operator", "host: pen up for the pause",
                                       "command ended by the operator"}));
}

TEST(SessionPause, AStopSignalWhilePausedStopsThePlotterAndEndsTheRun) {
    SessionRig rig;
    pause_after_frame_57(rig);
    rig.terminal.step([&] { return paused(rig); }, {}, [&] { rig.signals.pending = SIGTERM; });
    EXPECT_EQ(rig.run(), 128 + SIGTERM);
    const PlotterRecord plain_run = uninterrupted(job_then_exit);
    EXPECT_EQ(rig.plotter.frames(), (plain_run.frames(0, paused_after) + Words{"up 10", "stop"}));
    EXPECT_EQ(rig.host_notes(),
              (Words{"paused by the operator", "host: pen up for the pause", "stopped by signal 15"}));
    EXPECT_TRUE(rig.plotter.closed);
}

}  // namespace
}  // namespace test
