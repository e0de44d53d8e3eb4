// The job journal in the session itself, on fakes: a run ended by a stop
// signal in the middle of the demo job leaves its journal unfinished; the
// next run on the device resumes it, with --resume or at the offer before
// the menu, and the plotter gets the rest of the job and nothing twice.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "frames.h"
#include "session_rig.h"

namespace test {
namespace {

using frames::operator+;

// The stop signal comes once the plotter has taken frame 100; the run
// takes it at its next turn.
constexpr std::size_t signalled_after = 100;

// Stops the run once the plotter has taken `after` frames; the frames it
// took of the job before the stop frame.
std::size_t stopped_run(SessionRig& rig, std::size_t after = signalled_after) {
    rig.keys(job_then_exit);
    rig.terminal.step(frames_taken(rig, after), {}, [&] { rig.signals.pending = SIGTERM; });
    EXPECT_EQ(rig.run(), 128 + SIGTERM);
    const std::vector<std::string> sent = rig.plotter.frames();
    EXPECT_EQ(sent.back(), "stop");
    return sent.size() - 2;  // less the start frame and the stop frame
}

// What the resumed run sent: the host's frames for the frame in doubt,
// then the job from where it stood.
void expect_the_rest(const SessionRig& resumed, const PlotterRecord& plain, std::size_t job_frames) {
    const std::vector<std::string> rest = plain.frames(1 + job_frames, plain.taken.size());
    std::vector<std::string> sent = resumed.plotter.frames();
    ASSERT_GE(sent.size(), rest.size());
    const std::vector<std::string> settle(sent.begin(), sent.end() - static_cast<long>(rest.size()));
    EXPECT_TRUE(settle.empty() || settle == (Words{"up 10", "free"})) << testing::PrintToString(settle);
    EXPECT_EQ(std::vector<std::string>(sent.end() - static_cast<long>(rest.size()), sent.end()), rest);
}

TEST(SessionResume, WithResumeTheJobGoesOnFromTheFrameItReached) {
    const PlotterRecord plain = uninterrupted(job_then_exit);
    SessionRig first;
    const std::size_t reached = stopped_run(first);
    EXPECT_EQ(first.plotter.frames(), (plain.frames(0, 1 + reached) + Words{"stop"}));
    SessionRig again;
    again.options.journal = first.options.journal;
    again.options.resume = true;
    again.keys(then_exit);
    ASSERT_EQ(again.run(), 0) << again.errors.str();
    expect_the_rest(again, plain, reached);
    EXPECT_EQ(again.host_notes().at(0), "resuming the job on demo.pdf at frame " + std::to_string(reached) +
                                            " (journal " + first.options.journal + ")");
}

// The resumed run's first frame is the host's pen-up (the pen was on the
// paper at the stop); the device goes in the middle of it and is back a
// second later. The hold takes it as in the job: the frame goes again whole
// and the job goes on, nothing lost or sent twice.
TEST(SessionResume, ADeviceThatGoesDuringTheFramesInDoubtIsHeldFor) {
    const PlotterRecord plain = uninterrupted(job_then_exit);
    // Stopped once the frame after a free frame has gone: the pen is down.
    const std::vector<std::string> plain_frames = plain.frames();
    std::size_t free_at = signalled_after;
    while (plain_frames.at(free_at) != "free") ++free_at;
    SessionRig first;
    const std::size_t reached = stopped_run(first, free_at + 2);
    SessionRig again;
    again.options.journal = first.options.journal;
    again.options.resume = true;
    again.options.on_reconnect = host::OnReconnect::go_on;
    again.keys(then_exit);
    again.set_up_device = [](FakeDevice& device) { device.go_away_at(1, 7); };
    ASSERT_EQ(again.run(), 0) << again.errors.str();
    std::vector<std::string> sent = again.plotter.frames();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "bad 41 5A 36 0A 50 00") << "the pen-up frame, cut off";
    sent.erase(sent.begin());
    const std::vector<std::string> rest = plain.frames(1 + reached, plain.taken.size());
    EXPECT_EQ(sent, (Words{"up 10", "free"} + rest));
    EXPECT_NE(again.trace().find("held: the host's pen-up frame (carriage_up 10"), std::string::npos)
        << again.trace();
}

TEST(SessionResume, AtTheOfferSpaceResumesAndEscStartsAsUsual) {
    const PlotterRecord plain = uninterrupted(job_then_exit);
    SessionRig first;
    const std::size_t reached = stopped_run(first);
    const std::string offer =
        "resume demo.pdf at frame " + std::to_string(reached) + "? Space: yes  O: from origin  Esc: no";
    {
        // Esc: the menu as usual (here its exit, the twelfth entry), and the
        // journal stays.
        SessionRig declined;
        declined.options.journal = first.options.journal;
        declined.keys("down,down,down,down,down,down,down,down,down,down,down,enter");
        declined.terminal.step([&] { return declined.terminal.showing(offer); }, esc);
        ASSERT_EQ(declined.run(), 0) << declined.errors.str();
        EXPECT_EQ(declined.plotter.frames(), (Words{"start", "stop"}));
    }
    SessionRig resumed;
    resumed.options.journal = first.options.journal;
    resumed.keys(then_exit);
    resumed.terminal.step([&] { return resumed.terminal.showing(offer); }, space);
    ASSERT_EQ(resumed.run(), 0) << resumed.errors.str();
    const std::vector<std::string> sent = resumed.plotter.frames();
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.front(), "start") << "the program's start was brought forward";
    expect_the_rest(resumed, plain, reached);
}

// A journal that cannot be kept is said so as the job starts, with the
// reason; the job goes on all the same.
TEST(SessionResume, AJournalThatCannotBeKeptIsToldWithItsReason) {
    const struct {
        const char* name;
        std::string journal;  // in the run's folder
        const char* reason;
    } cases[] = {
        {"no such folder", "missing/job.journal", " cannot be opened to write: No such file or directory"},
        {"a folder in its place", "folder", " is not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        std::filesystem::create_directory(rig.folder.file("folder"));
        rig.options.journal = rig.folder.file(c.journal);
        rig.keys(job_then_exit);
        ASSERT_EQ(rig.run(), 0) << rig.errors.str();
        EXPECT_EQ(rig.plotter.frames(), uninterrupted(job_then_exit).frames());
        const std::string told = "no job journal is kept: journal " + rig.options.journal + c.reason;
        EXPECT_NE(rig.errors.str().find(told), std::string::npos) << rig.errors.str();
    }
}

}  // namespace
}  // namespace test
