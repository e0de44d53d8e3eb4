// The journal by the real binary, on a plotter played on a pseudo-terminal:
// a second job of one run killed and resumed draws what two uninterrupted
// jobs draw; a second program given a journal another holds is refused
// naming it; with no state folder the run says once that it keeps no
// journal, and --resume gives that as its reason; a job killed on a link
// to the plotter's device resumes on another spelling of it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "resume_rig.h"

namespace {

using namespace resume_rig;

// The job twice over (the menu stays at the job's entry), then the exit.
const std::string to_two_jobs = to_job + ",enter";

TEST(Journal, ASecondJobKilledAndResumedDrawsWhatTwoJobsDraw) {
    e2e::TempDir dir;
    write_board(dir);
    std::vector<sim::Segment> two_jobs;
    {
        PtyPlotter plotter;
        e2e::Background run(
            plotter_args(dir, plotter.path, {"--no-journal", "--keys", to_two_jobs + "," + to_exit}),
            dir.file("out0.txt"), dir.file("err0.txt"));
        plotter.serve_to_the_end();
        ASSERT_EQ(run.wait(10'000), 0) << dir.read("err0.txt");
        two_jobs = plotter.pen.drawn();
    }
    const std::string components_log = dir.read("p_pars_2.log");
    const std::uint64_t job_frames = uninterrupted().frames - frames_before_job - 1;  // less the stop frame
    const std::string journal = dir.file("job.journal");
    PtyPlotter plotter;
    {
        e2e::Background first(
            plotter_args(dir, plotter.path, {"--journal", journal, "--keys", to_two_jobs + "," + to_exit}),
            dir.file("out1.txt"), dir.file("err1.txt"));
        for (std::uint64_t n = 0; n < frames_before_job + job_frames + kill_frame - 1; ++n) plotter.frame();
        plotter.frame(false);
        // The second job's total reaches the journal as the first's did.
        ASSERT_TRUE(e2e::wait_for([&] {
            const host::JournalFile j = host::read_journal(journal);
            return j.tally.whole == kill_frame && j.tally.total;
        }));
        first.signal(SIGKILL);
        ASSERT_EQ(first.wait(10'000), 128 + SIGKILL);
    }
    plotter.free_line();
    plotter.drain();
    e2e::Background second(
        plotter_args(dir, plotter.path, {"--journal", journal, "--resume", "--keys", to_exit}),
        dir.file("out2.txt"), dir.file("err2.txt"));
    plotter.serve_to_the_end();
    ASSERT_EQ(second.wait(10'000), 0) << dir.read("err2.txt");
    EXPECT_EQ(dir.read("err2.txt"), "plotter: resuming the job on board.pdf at frame " +
                                        std::to_string(kill_frame) + " of " + std::to_string(job_frames) +
                                        " (journal " + journal + ")\n");
    EXPECT_EQ(plotter.pen.drawn(), two_jobs);
    EXPECT_EQ(dir.read("p_pars_2.log"), components_log);
}

TEST(Journal, ASecondProgramOnAHeldJournalIsRefusedNamingTheFirst) {
    e2e::TempDir dir;
    write_board(dir);
    const std::string journal = dir.file("job.journal");
    PtyPlotter plotter;
    PtyPlotter other;
    kill_in_a_reply_wait(dir, plotter, journal);
    const std::string left = dir.read("job.journal");
    // The first program waits at its start frame's answer... a jog's.
    e2e::Background first(
        plotter_args(dir, plotter.path, {"--journal", journal, "--keys", "down,down,down,down,enter"}),
        dir.file("out3.txt"), dir.file("err3.txt"));
    plotter.frame();
    plotter.frame(false);
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"--journal", journal, "--resume"},
                                                  {"--journal", journal, "--keys", to_job}}) {
        const e2e::Finished second = e2e::run(plotter_args(dir, other.path, extra), dir.path());
        EXPECT_EQ(second.exit_code, 2);
        EXPECT_EQ(second.err, "plotter: journal " + journal + " is held by another program (PID " +
                                  std::to_string(first.pid()) +
                                  "); one journal serves one program at a time\n");
        EXPECT_EQ(other.drain(), 0u);
    }
    first.signal(SIGTERM);
    first.wait(10'000);
    EXPECT_EQ(dir.read("job.journal"), left) << "neither wrote the journal";
}

TEST(Journal, WithoutAStateFolderTheRunSaysItKeepsNoJournal) {
    e2e::TempDir dir;
    write_board(dir);
    PtyPlotter plotter;
    auto run = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"/usr/bin/env", "-u", "HOME", "-u", "XDG_STATE_HOME"};
        for (const std::string& a : plotter_args(dir, plotter.path, extra)) args.push_back(a);
        return e2e::run(args, dir.path());
    };
    const std::string reason =
        "no job journal is kept: neither XDG_STATE_HOME nor HOME names a state folder for it (--journal FILE "
        "names "
        "a journal)";
    const e2e::Finished resumed = run({"--resume"});
    EXPECT_EQ(resumed.exit_code, 2);
    EXPECT_EQ(resumed.err, "plotter: nothing to resume: " + reason + "\n");
    const e2e::Finished plain = run({"--keys", "esc"});
    EXPECT_EQ(plain.exit_code, 3);
    EXPECT_EQ(e2e::lines_of(plain.err).at(0), "plotter: " + reason);
    plotter.drain();
}

// Killed on "tty" (a link to the plotter), resumed on "./tty": one device.
TEST(Journal, AJobKilledOnALinkResumesOnAnotherSpellingOfIt) {
    const Uninterrupted& whole = uninterrupted();
    e2e::TempDir dir;
    write_board(dir);
    const std::string journal = dir.file("job.journal");
    PtyPlotter plotter;
    std::filesystem::create_symlink(plotter.path, dir.path() / "tty");
    kill_in_a_reply_wait(dir, plotter, journal, "tty");
    plotter.drain();
    e2e::Background second(plotter_args(dir, "./tty", {"--journal", journal, "--resume", "--keys", to_exit}),
                           dir.file("out2.txt"), dir.file("err2.txt"));
    plotter.serve_to_the_end();
    ASSERT_EQ(second.wait(10'000), 0) << dir.read("err2.txt");
    EXPECT_EQ(plotter.pen.drawn(), whole.drawn);
    EXPECT_EQ(plotter.pen.position(), whole.position);
}

}  // namespace
