// A serial device that goes away under a running command, in the session
// itself on fakes: the run is held at once with the program's clock
// standing still; once the device is back, Space sends the frame it cut
// off again whole or takes the answer it took with it, and the job goes on
// as if nothing had happened; Esc ends the command, counting a motion whose
// answer was lost; a stop signal ends the run while the device is away.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "frames.h"
#include "session_rig.h"

namespace test {
namespace {

using frames::operator+;

// The position line after the motions of `frames`, as the program shows it.
std::string position_after(const Words& frames) {
    int x = 0, y = 0;
    for (const std::string& word : frames) {
        if (word.rfind("bad", 0) == 0) continue;
        const wire::Fields f = frames::fields(word);
        if (f.command == wire::rails_forward) y += f.count;
        if (f.command == wire::rails_back) y -= f.count;
        if (f.command == wire::carriage_right) x += f.count;
        if (f.command == wire::carriage_left) x -= f.count;
    }
    return "x->" + std::to_string(x) + " y->" + std::to_string(y);
}

// The device goes at frame 30 of the demo board's run (frame 29 of the
// job, after the start frame), F 16 with the pen on the paper, and is back
// a second later.
constexpr std::size_t lost_frame = 30;

void lose_frame_30_at(SessionRig& rig, std::size_t byte) {
    rig.keys(job_then_exit);
    rig.set_up_device = [byte](FakeDevice& device) { device.go_away_at(lost_frame, byte); };
}

bool back(SessionRig& rig) { return rig.terminal.showing("line back"); }

TEST(SessionDevice, LostAndBackTheJobGoesOnWithNothingLostOrTwice) {
    const PlotterRecord plain_run = uninterrupted(job_then_exit);
    const Taken& plain = plain_run.taken;
    ASSERT_EQ(plain[lost_frame - 1].frame, "F 16");
    const std::string cut_off = "bad 41 5A 31 10 50 00";  // its first 6 bytes
    const struct {
        const char* what;
        std::size_t byte;  // at which the device goes
        Words before_frame;
        const char* held;
        const char* going_on;
    } cases[] = {
        {"cut off after 6 bytes: the frame is sent again whole",
         7,
         {cut_off},
         "held: frame 29 of the job (rails_forward 16) was cut off after 6 of 15 bytes",
         "going on: frame 29 of the job (rails_forward 16) sent again from its first byte"},
        {"cut off at its first byte: nothing of it had reached the plotter",
         1,
         {},
         "held: frame 29 of the job was cut off after 0 of 15 bytes",
         "going on: frame 29 of the job sent again from its first byte"},
        {"left whole, its answer lost: the answer is taken as received",
         15,
         {},
         "held: frame 29 of the job (rails_forward 16 speed 80) had left whole; its answer is lost",
         "going on: the answer to frame 29 of the job (rails_forward 16 speed 80) taken as received"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionRig rig;
        lose_frame_30_at(rig, c.byte);
        rig.terminal.step([&] { return back(rig); }, space);
        ASSERT_EQ(rig.run(), 0);
        EXPECT_EQ(rig.plotter.frames(), (plain_run.frames(0, lost_frame - 1) + c.before_frame +
                                         plain_run.frames(lost_frame - 1, plain.size())));
        // The program's clock stood still for the second the device was
        // away: every frame came when it would have, or within the tick
        // whose idle turn found the device gone.
        std::vector<std::uint32_t> late;
        for (const auto& t : rig.plotter.taken)
            if (t.frame.rfind("bad", 0) != 0 && late.size() < plain.size())
                late.push_back(t.tick - plain[late.size()].tick);
        EXPECT_EQ(late.size(), plain.size());
        EXPECT_LE(*std::max_element(late.begin(), late.end()), 1u);
        const Words notes = rig.host_notes();
        ASSERT_GE(notes.size(), 4u);
        EXPECT_EQ(notes[0], "serial device gone");
        EXPECT_EQ(notes[1], c.held);
        EXPECT_EQ(notes[2], "serial device back: /dev/plotter opened again (/dev/ttyUSB7)");
        EXPECT_EQ(notes[3], c.going_on);
        EXPECT_EQ(rig.plotter.reopens, 1);
    }
}

// Esc once the device is back ends the command. A motion that had left
// whole counts in the position, though its answer was lost, and the
// command ends before its next frame (a jog has none), its answer taken as
// received rather than waited for; one cut off never happened. Of the command, nothing but the host's stop
// frame goes out after it; the program's own stop frame follows at its exit.
TEST(SessionDevice, EscAfterTheDeviceIsBackEndsTheCommandCountingWhatLeftWhole) {
    const std::string jog_then_exit =
        std::string(to_rails_forward) + ",down,down,down,down,down,down,down,down,down,enter";
    const PlotterRecord plain_job = uninterrupted(job_then_exit);
    const struct {
        const char* what;
        std::string keys;
        std::size_t frame, byte;
        Words taken;
        std::string position;
    } cases[] = {
        {"a jog whose answer was lost", jog_then_exit, 2, 15, {"start", "F 40", "stop"}, "x->0 y->40"},
        {"a job whose answer was lost", job_then_exit, lost_frame, 15,
         plain_job.frames(0, lost_frame) + Words{"stop", "stop"},
         position_after(plain_job.frames(0, lost_frame))},
        {"a job whose frame was cut off", job_then_exit, lost_frame, 7,
         plain_job.frames(0, lost_frame - 1) + Words{"bad 41 5A 31 10 50 00", "stop", "stop"},
         position_after(plain_job.frames(0, lost_frame - 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionRig rig;
        rig.keys(c.keys);
        rig.set_up_device = [&c](FakeDevice& device) { device.go_away_at(c.frame, c.byte); };
        rig.terminal.step([&] { return back(rig); }, esc);
        ASSERT_EQ(rig.run(), 0);
        EXPECT_EQ(rig.plotter.frames(), c.taken);
        EXPECT_EQ(rig.terminal.positions.back(), c.position);
        // The answer the device took is taken as received: no reply wait runs out.
        EXPECT_EQ(rig.trace().find("reply time-out"), std::string::npos) << rig.trace();
    }
}

TEST(SessionDevice, AStopSignalWhileTheDeviceIsAwayEndsTheRun) {
    const PlotterRecord plain_run = uninterrupted(job_then_exit);
    SessionRig rig;
    lose_frame_30_at(rig, 7);
    rig.terminal.step([&] { return rig.terminal.showing("line gone"); }, {},
                      [&] { rig.signals.pending = SIGINT; });
    EXPECT_EQ(rig.run(), 128 + SIGINT);
    // Nothing more reaches a device that is away, the stop frame neither.
    EXPECT_EQ(rig.plotter.frames(), plain_run.frames(0, lost_frame - 1));
    const Words notes = rig.host_notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "stopped by signal 2");
    EXPECT_TRUE(rig.plotter.closed);
}

}  // namespace
}  // namespace test
