// The board job as the operator meets it, in the session itself on fakes:
// keys typed while it runs, other than Space and Esc, are dropped (a kept
// Enter would plot the board again over the finished sheet) and the row
// says so; an Esc that ends it says which of its logs it left incomplete.
#include <gtest/gtest.h>

#include <string>

#include "frames.h"
#include "session_rig.h"

namespace test {
namespace {

bool contains(const Words& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(SessionJob, KeysTypedDuringTheJobAreDroppedAndTheRowSaysSo) {
    const PlotterRecord plain = uninterrupted(job_then_exit);
    SessionRig rig;
    rig.keys(to_test_job);
    // Enter, Down and a letter while the job runs; then, at the menu once
    // it is done, the way to the exit.
    rig.terminal.step(frames_taken(rig, 10), {13, 0, 80, 'x'});
    rig.terminal.step(
        [&] { return rig.plotter.whole() == plain.whole() - 1 && rig.terminal.showing("  idle"); },
        {0, 80, 13});
    ASSERT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.plotter.frames(), plain.frames());
    EXPECT_TRUE(contains(rig.terminal.alerts, "keys typed during the board job were dropped"));
}

// The process stopped (SIGSTOP) for longer than a reply wait in the middle
// of a job, on a plotter whose motion outlasts the stop, then continued:
// the time stopped counts against no wait, so nothing times out and the job
// goes on by itself to the same frames.
TEST(SessionJob, StoppedLongerThanAReplyWaitGoesOnByItself) {
    const PlotterRecord plain = uninterrupted(job_then_exit);
    SessionRig rig;
    rig.keys(job_then_exit);
    rig.set_up_device = [](FakeDevice& device) { device.answer_delay_ticks = 5; };
    // In the reply wait after the 8th frame: 57 s pass (more than the 1000
    // ticks a reply is waited for) while the process is stopped, and the
    // answer comes half a second after the continue.
    rig.terminal.step(frames_taken(rig, 8), {}, [&] {
        rig.wall.advance_us(57'000'000);
        rig.device->hold_answers_until(rig.wall.now() + 500'000);
        ++rig.signals.continued;
    });
    ASSERT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.trace().find("time-out"), std::string::npos) << rig.trace();
    EXPECT_EQ(rig.plotter.frames(), plain.frames());
}

TEST(SessionJob, EscEndingTheJobSaysWhichLogsItLeftIncomplete) {
    const std::string told = "logs incomplete: p_pars_2.log is partial, p_parser.log was not written";
    SessionRig rig;
    rig.keys(job_then_exit);
    rig.terminal.step(frames_taken(rig, 57), space);
    rig.terminal.step([&] { return rig.terminal.showing("paused — Space continues"); }, esc);
    ASSERT_EQ(rig.run(), 0);
    EXPECT_TRUE(contains(rig.terminal.alerts, told));
    EXPECT_TRUE(contains(rig.terminal.statuses, told));
    // Headless, on the standard error.
    SessionRig headless;
    headless.options.headless = true;
    headless.keys(job_then_exit + ",space@57,esc@57");
    ASSERT_EQ(headless.run(), 0);
    EXPECT_NE(headless.errors.str().find("plotter: command ended\nplotter: " + told + "\n"),
              std::string::npos)
        << headless.errors.str();
}

// The notice is the ended job's: a job that finishes after it takes it away
// from the row and from what is said again at the exit. The counts stay
// the job's after the Esc.
TEST(SessionJob, AFinishedJobTakesTheEndedOnesNoticeAway) {
    SessionRig rig;
    rig.keys(std::string(to_test_job) + ",enter," + then_exit);
    rig.terminal.step(frames_taken(rig, 57), space);
    rig.terminal.step([&] { return rig.terminal.showing("paused — Space continues"); }, esc);
    ASSERT_EQ(rig.run(), 0);
    EXPECT_TRUE(contains(rig.terminal.alerts, "logs incomplete"));
    ASSERT_FALSE(rig.terminal.statuses.empty());
    EXPECT_EQ(rig.terminal.statuses.back().find("logs incomplete"), std::string::npos)
        << rig.terminal.statuses.back();
    EXPECT_EQ(rig.errors.str().find("logs incomplete"), std::string::npos) << rig.errors.str();
}

}  // namespace
}  // namespace test
