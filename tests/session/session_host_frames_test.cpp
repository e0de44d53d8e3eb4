// The host's own frames around a pause, in the session itself on fakes,
// when the device goes in the middle of one: the run is held at once with
// the program's clock standing still and no byte dropped, the hold names
// the frame as the host's, the frame goes again whole once the device is
// back, a pen-up frame waits for its own answer (so that every motion of
// the program's still waits for the answer to the one before), and the
// settle pause follows the free frame as it finally went.
#include <gtest/gtest.h>

#include <string>

#include "frames.h"
#include "journal/journal_reader.h"
#include "lines_of.h"
#include "pc/clock.h"
#include "plotter/link.h"
#include "session_rig.h"

namespace test {
namespace {

using frames::operator+;

// Space once frame 57 of the demo job's run is taken: the pen is down, the
// pause comes at the start of frame 58, whose place the host's pen-up frame
// takes; its pen-down frame is frame 59.
constexpr std::size_t paused_after = 57;
constexpr std::size_t pen_up_frame = 58, pen_down_frame = 59;
// The plotter takes two ticks over each motion, so that an answer left over
// would let the next motion go before the plotter is done with the last.
constexpr std::uint32_t motion_ticks = 2;

// `drained` false: the 15th byte is taken but has not left when the device goes.
void lose_a_host_frame(SessionRig& rig, std::size_t frame, std::size_t byte, bool drained = true) {
    rig.keys(job_then_exit);
    rig.options.on_reconnect = host::OnReconnect::go_on;
    rig.set_up_device = [frame, byte, drained](FakeDevice& device) {
        device.answer_delay_ticks = motion_ticks;
        if (drained)
            device.go_away_at(frame, byte);
        else
            device.go_away_at_last_byte_unsent(frame);
    };
    rig.terminal.step(frames_taken(rig, paused_after), space);
    rig.terminal.step([&rig] { return rig.terminal.showing("paused — Space continues"); }, space);
}

// The records of the job's journal: the frames sent and answered, the marks.
std::uint64_t journal_records(const SessionRig& rig) {
    return host::read_journal(rig.options.journal).tally.records;
}

// `records`: the records of the plain run's journal, when asked for.
PlotterRecord plain_run(std::uint64_t* records = nullptr) {
    SessionRig rig;
    rig.keys(job_then_exit);
    rig.set_up_device = [](FakeDevice& device) { device.answer_delay_ticks = motion_ticks; };
    EXPECT_EQ(rig.run(), 0);
    if (records) *records = journal_records(rig);
    return rig.plotter;
}

// Each frame the plotter took after a motion came once it had answered it;
// the first that did not, if any.
void expect_every_motion_answered_first(const Taken& taken) {
    for (std::size_t i = 1; i < taken.size(); ++i) {
        const PlotterRecord::Taken &before = taken[i - 1], &frame = taken[i];
        if (before.frame.rfind("bad", 0) == 0 || !wire::is_motion(frames::fields(before.frame).command))
            continue;
        if (frame.us >= pc::tick_start_us(pc::full_ticks_at(before.us) + motion_ticks)) continue;
        ADD_FAILURE() << frame << " came before the plotter had answered " << before;
        return;
    }
}

TEST(SessionHostFrames, APenUpFrameCutOffGoesAgainWholeAndTakesItsOwnAnswer) {
    std::uint64_t plain_records = 0;
    const PlotterRecord plain = plain_run(&plain_records);
    SessionRig rig;
    lose_a_host_frame(rig, pen_up_frame, 7);
    ASSERT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.plotter.frames(),
              (plain.frames(0, paused_after) + Words{"bad 41 5A 36 0A 50 00", "up 10", "free"} +
               plain.frames(paused_after, plain.taken.size())));
    expect_every_motion_answered_first(rig.plotter.taken);
    // The host's frame sent again is no frame of the job's: the journal records nothing of it.
    EXPECT_EQ(journal_records(rig), plain_records);
    const Words notes = rig.host_notes();
    EXPECT_EQ(
        notes,
        (Words{"paused by the operator", "host: pen up for the pause", "serial device gone",
               "held: the host's pen-up frame (carriage_up 10) was cut off after 6 of 15 bytes",
               "serial device back: /dev/plotter opened again (/dev/ttyUSB7)",
               "going on: the host's pen-up frame (carriage_up 10) sent again from its first byte",
               "host: sent again 41 5A 36 0A 50 00 00", "host: pen down after the pause", "continued"}));
    // The program's clock stood still for the second the device was away.
    const PlotterRecord::Taken& lifted = rig.plotter.taken[paused_after + 1];
    EXPECT_LE(lifted.tick - rig.plotter.taken[paused_after - 1].tick, motion_ticks + 1) << lifted;
}

// Written whole but not gone when the device went, the pen-up frame goes
// again whole as the host's own: the job's journal counts no frame of it.
TEST(SessionHostFrames, AHostFrameWrittenWholeButNotGoneIsSentAgainAsTheHosts) {
    std::uint64_t plain_records = 0;
    const PlotterRecord plain = plain_run(&plain_records);
    SessionRig rig;
    lose_a_host_frame(rig, pen_up_frame, wire::frame_size, false);
    ASSERT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.plotter.frames(), (plain.frames(0, paused_after) +
                                     Words{"bad 41 5A 36 0A 50 00 00 00 00 00 00 00 00 01", "up 10", "free"} +
                                     plain.frames(paused_after, plain.taken.size())));
    EXPECT_EQ(journal_records(rig), plain_records);
}

TEST(SessionHostFrames, APenDownFrameCutOffGoesAgainWithTheSettleAfterIt) {
    const PlotterRecord plain = plain_run();
    SessionRig rig;
    lose_a_host_frame(rig, pen_down_frame, 1);
    rig.set_up_device = [inner = rig.set_up_device](FakeDevice& device) {
        inner(device);
        device.away_for_us = 1'500'000;
    };
    ASSERT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.plotter.frames(), (plain.frames(0, paused_after) + Words{"up 10", "free"} +
                                     plain.frames(paused_after, plain.taken.size())));
    expect_every_motion_answered_first(rig.plotter.taken);
    const Words notes = rig.host_notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "held: the host's pen-down frame was cut off after 0 of 15 bytes"),
              notes.end());
    EXPECT_EQ(rig.trace().find("dropped"), std::string::npos) << rig.trace();
    const PlotterRecord::Taken &lifted = rig.plotter.taken[paused_after],
                               &put_back = rig.plotter.taken[paused_after + 1],
                               &next = rig.plotter.taken[paused_after + 2];
    // Held with the clock standing still: the free frame came as soon after
    // the lift's answer as it would have without the loss...
    EXPECT_LE(put_back.tick - lifted.tick, motion_ticks + 1) << put_back;
    // ...and the pen had its settle on the paper after it.
    EXPECT_GE(next.us - put_back.us, std::uint64_t{plotter::free_pause_ms} * 1000) << next;
}

}  // namespace
}  // namespace test
