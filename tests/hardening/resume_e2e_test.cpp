// A job that the program's end cut short, resumed by the real binary. The
// test plays the plotter on a pseudo-terminal, so that it can kill the
// program with SIGKILL at a point of its choosing: in a reply wait, in the
// settle pause after a free frame, right after a frame went out and was
// answered, and inside a frame. A second run with --resume finishes the
// job: what the plotter received over both runs draws what the job draws
// uninterrupted, in order, and leaves the pen where it does; the logs and
// the screen at the end are those of the uninterrupted run. Then the
// refusals, the interactive offer, and "from the origin" with plotter-sim
// switched off and on between the runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <thread>

#include "e2e_support.h"
#include "frames.h"
#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "plotter_pane.h"
#include "sim/controller.h"
#include "wire/commands.h"

#include "resume_rig.h"

namespace {

using namespace resume_rig;

enum class Kill { in_a_reply_wait, in_the_settle_after_free, right_after_a_frame_went_out, inside_a_frame };

struct KillCase {
    const char* name;
    Kill kill;
    const char* order = "file";
    bool with_a_wire = false;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KilledJob : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledJob, ResumesToTheDrawingOfAnUninterruptedJob) {
    const std::string order = GetParam().order;
    const Uninterrupted& whole = uninterrupted(order, GetParam().with_a_wire);
    // Another order draws the same in another sequence (its wire from the far end).
    if (order != "file") {
        EXPECT_NE(whole.drawn, uninterrupted("file", GetParam().with_a_wire).drawn);
    }
    e2e::TempDir dir;
    write_board(dir, GetParam().with_a_wire);
    const std::string journal = dir.file("job.journal");
    PtyPlotter plotter;
    {
        e2e::Background first(
            plotter_args(dir, plotter.path,
                         {"--journal", journal, "--order", order, "--keys", to_job + "," + to_exit}),
            dir.file("out1.txt"), dir.file("err1.txt"));
        for (std::uint64_t n = 0; n < frames_before_job + kill_frame - 1; ++n) plotter.frame();
        switch (GetParam().kill) {
            case Kill::in_a_reply_wait: {
                const std::string f = plotter.frame(false);
                ASSERT_TRUE(wire::is_motion(frames::fields(f).command)) << f;
                ASSERT_TRUE(e2e::wait_for([&] { return journal_reached(journal) == kill_frame; }));
                break;
            }
            case Kill::in_the_settle_after_free: {
                std::uint64_t n = kill_frame;
                while (plotter.frame() != "free") ++n;
                ASSERT_TRUE(e2e::wait_for([&] { return journal_reached(journal) == n; }));
                break;
            }
            case Kill::right_after_a_frame_went_out:
                plotter.frame(false);
                ASSERT_TRUE(e2e::wait_for([&] { return journal_reached(journal) == kill_frame; }));
                plotter.answer();
                break;
            case Kill::inside_a_frame:
                plotter.take(7);
                plotter.stop_output();
                break;
        }
        first.signal(SIGKILL);
        ASSERT_EQ(first.wait(10'000), 128 + SIGKILL);
    }
    plotter.free_line();
    plotter.drain();
    // Killed as a frame's bytes were being handed on, the journal cannot
    // tell whether that frame left: never guessed.
    const host::JournalFile left = host::read_journal(journal);
    if (host::frame_in_doubt(left.tally, left.same_boot)) {
        EXPECT_TRUE(GetParam().kill == Kill::inside_a_frame ||
                    GetParam().kill == Kill::right_after_a_frame_went_out)
            << "a frame in doubt where none can be";
        return expect_in_doubt_then_from_the_origin(dir, plotter, journal, order, GetParam().with_a_wire);
    }

    e2e::Background second(plotter_args(dir, plotter.path,
                                        {"--journal", journal, "--order", order, "--resume", "--keys",
                                         to_exit, "--screen", "screen.txt", "--trace", "trace.txt"}),
                           dir.file("out2.txt"), dir.file("err2.txt"));
    plotter.serve_to_the_end();
    ASSERT_EQ(second.wait(10'000), 0) << dir.read("err2.txt");
    EXPECT_NE(dir.read("err2.txt").find("plotter: resuming the job on board.pdf at frame "),
              std::string::npos)
        << dir.read("err2.txt");
    // The trace records the wire: the frames brought forward never went there.
    const std::vector<std::string> events = e2e::trace_events(dir.read("trace.txt"));
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.front().starts_with("! resuming the job on board.pdf at frame ")) << events.front();
    EXPECT_EQ(std::count(events.begin(), events.end(), "> start"), 0);

    EXPECT_EQ(plotter.pen.drawn(), whole.drawn);
    EXPECT_EQ(plotter.pen.position(), whole.position);
    EXPECT_EQ(dir.read("screen.txt"), whole.screen);
    EXPECT_EQ(dir.read("p_pars_2.log"), whole.components_log);
    EXPECT_EQ(dir.read("p_parser.log"), whole.nets_log);

    // Nothing is left to resume.
    const e2e::Finished third =
        e2e::run(plotter_args(dir, plotter.path, {"--journal", journal, "--resume"}), dir.path());
    EXPECT_EQ(third.exit_code, 2);
    EXPECT_EQ(third.err, "plotter: nothing to resume: the job of journal " + journal + " has finished\n");
}

INSTANTIATE_TEST_SUITE_P(
    Resume, KilledJob,
    ::testing::Values(KillCase{"InAReplyWait", Kill::in_a_reply_wait},
                      KillCase{"InTheSettleAfterFree", Kill::in_the_settle_after_free},
                      KillCase{"RightAfterAFrameWentOut", Kill::right_after_a_frame_went_out},
                      KillCase{"InsideAFrame", Kill::inside_a_frame},
                      KillCase{"ShortOrderInAReplyWait", Kill::in_a_reply_wait, "short", true},
                      KillCase{"ShortOrderInsideAFrame", Kill::inside_a_frame, "short", true}));

// A journal that cannot resume its job here: one line that says what and
// why, exit status 2, nothing sent, the journal as it was.
TEST(Resume, RefusalsSayWhyAndSendNothing) {
    e2e::TempDir dir;
    write_board(dir);
    const std::string journal = dir.file("job.journal");
    PtyPlotter plotter;
    kill_in_a_reply_wait(dir, plotter, journal);
    const std::string good = dir.read("job.journal");
    const std::string board = dir.file("board.pdf");
    PtyPlotter other;
    const struct {
        const char* name;
        std::string journal_bytes;
        std::string board_bytes;
        std::string device;
        std::string error;
    } cases[] = {
        {"another board", good, std::string(e2e::four_pads) + "\n", plotter.path,
         "plotter: the board file " + board + " is not the board of journal " + journal +
             ": its contents differ ("},
        {"a damaged head", good.substr(0, 30) + "\x7f" + good.substr(31), e2e::four_pads, plotter.path,
         "plotter: the head of journal " + journal + " is damaged: it cannot say what the job was\n"},
        {"another version", "plotter job journal 1\n" + good.substr(22), e2e::four_pads, plotter.path,
         "plotter: journal " + journal + " is of version 1; this program reads version 2\n"},
        {"a record spoilt", spoilt(good, good.size() - 2 * host::journal_record_bytes), e2e::four_pads,
         plotter.path,
         "plotter: journal " + journal + " is damaged at byte " +
             std::to_string(good.size() - 2 * host::journal_record_bytes) + " (record "},
        {"a torn tail in the boot that wrote it", good + "A", e2e::four_pads, plotter.path,
         "plotter: journal " + journal + " is damaged at byte " + std::to_string(good.size()) +
             ": it ends inside a record"},
        {"another device", good, e2e::four_pads, other.path,
         "plotter: journal " + journal + " is of a job on " + plotter.path + ", not on " + other.path + "\n"},
    };
    for (const auto& c : cases) {
        dir.write("job.journal", c.journal_bytes);
        dir.write("board.pdf", c.board_bytes);
        const e2e::Finished f = e2e::run(
            plotter_args(dir, c.device, {"--journal", journal, "--resume", "--keys", to_exit}), dir.path());
        EXPECT_EQ(f.exit_code, 2) << c.name;
        EXPECT_EQ(f.err.substr(0, c.error.size()), c.error) << c.name;
        EXPECT_EQ(std::count(f.err.begin(), f.err.end(), '\n'), 1) << f.err;
        EXPECT_EQ(plotter.drain() + other.drain(), 0u) << c.name;
        EXPECT_EQ(dir.read("job.journal"), c.journal_bytes) << c.name;
    }
}

// What a power cut leaves, a record torn in two and found in a later
// boot, is no refusal: the job goes on from the last whole record. Without
// --resume, a headless run says what there is to resume and starts as
// usual; the frame the journal cannot tell of is never guessed.
TEST(Resume, ATornLastRecordInALaterBootResumesFromTheOrigin) {
    e2e::TempDir dir;
    write_board(dir);
    const std::string journal = dir.file("job.journal");
    PtyPlotter plotter;
    kill_in_a_reply_wait(dir, plotter, journal);
    plotter.drain();
    dir.write("job.journal", of_another_boot(dir.read("job.journal")) + "A");

    // Killed in frame 10's reply wait: in another boot, the frame handed on
    // and not answered may never have left the machine.
    // A headless run keeps the job's total too.
    const std::optional<std::uint64_t> total = host::read_journal(journal).tally.total;
    ASSERT_TRUE(total);
    EXPECT_GT(*total, kill_frame);
    const e2e::Finished told =
        e2e::run(plotter_args(dir, plotter.path, {"--journal", journal, "--keys", "esc"}), dir.path());
    EXPECT_EQ(told.exit_code, 3);
    EXPECT_EQ(
        e2e::lines_of(told.err).at(0),
        "plotter: the job on board.pdf stopped at frame 9 of " + std::to_string(*total) + " (journal " +
            journal +
            "): frame 10 is in doubt, so only --resume --from-origin resumes it (the pen brought to the "
            "job's origin)");
    EXPECT_EQ(plotter.drain(), wire::frame_size) << "the start frame alone";
    expect_in_doubt_then_from_the_origin(dir, plotter, journal);
}

// The same in a terminal: the offer on the status row at start, before
// the menu; Space resumes, and the board is finished as it is uninterrupted.
TEST(Resume, TheOfferAtStartAndSpaceFinishTheBoard) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "no tmux";
    const Uninterrupted& whole = uninterrupted();
    e2e::TempDir dir;
    write_board(dir);
    const std::string journal = dir.file("job.journal");
    PtyPlotter plotter;
    kill_in_a_reply_wait(dir, plotter, journal);
    plotter.drain();
    std::thread server([&] { plotter.serve_to_the_end(); });
    auto drawn = [&] {
        std::lock_guard lock(plotter.mutex);
        return plotter.pen.drawn();
    };
    {
        e2e::PlotterPane pane(dir,
                              {"--serial", plotter.path, "--journal", journal, "--board", "board.pdf",
                               "--no-view", "--screen", "screen.txt"},
                              80, 27);
        // On 80 columns, with all its choices.
        ASSERT_TRUE(pane.tmux().wait_text("resume board.pdf at frame 10 of " +
                                          std::to_string(*host::read_journal(journal).tally.total) +
                                          "? Space: yes  O: from origin  Esc: no"))
            << pane.tmux().capture();
        EXPECT_EQ(pane.tmux().capture().find("Главное меню"), std::string::npos) << "before the menu";
        pane.tmux().keys({"Space"});
        ASSERT_TRUE(e2e::wait_for([&] { return drawn().size() == whole.drawn.size(); }, 30'000));
        ASSERT_TRUE(pane.tmux().wait_text("  idle")) << pane.tmux().capture();
        pane.tmux().keys({"Down", "Enter"});
        EXPECT_EQ(pane.exit_code(), 0) << pane.tmux().capture();
    }
    server.join();
    EXPECT_EQ(drawn(), whole.drawn);
    EXPECT_EQ(dir.read("screen.txt"), whole.screen);
}

// The bytes of the frames plotter-sim received.
Bytes received_bytes(const e2e::PlotterSim& sim) {
    Bytes bytes;
    std::ifstream in(sim.frames_file);
    for (std::string line; std::getline(in, line);) {
        const std::size_t from = line.find(' ') + 1;
        const wire::Frame frame = frames::frame_from_hex(line.substr(from, line.find("  # ") - from));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// A plotter switched off between the runs has lost its place: a plotter-sim
// started anew stands at its own origin, where the operator brought the pen
// (the job's origin, 40 steps right of the program's). From there the
// host travels with the pen up, and the rest of the board lands where the
// uninterrupted job draws it.
TEST(Resume, FromTheOriginOnAPlotterSwitchedOffAndOn) {
    const Uninterrupted& whole = uninterrupted();
    e2e::TempDir dir;
    write_board(dir);
    const std::string journal = dir.file("job.journal");
    const std::string link = dir.file("plotter");
    Pen before;
    {
        e2e::PlotterSim first_plotter(dir, {"--link", link, "--step-rate", "400"});
        e2e::Background first(
            plotter_args(dir, link, {"--journal", journal, "--keys", to_job + "," + to_exit}),
            dir.file("out1.txt"), dir.file("err1.txt"));
        ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(first_plotter).size() >= 14; }));
        first.signal(SIGKILL);
        ASSERT_EQ(first.wait(10'000), 128 + SIGKILL);
        first_plotter.process.signal(SIGTERM);
        ASSERT_EQ(first_plotter.process.wait(10'000), 0);
        before.feed(received_bytes(first_plotter));
    }
    // Killed while a frame's bytes were being handed on, the journal cannot
    // tell whether it left: from the origin it is drawn again.
    const host::JournalFile left = host::read_journal(journal);
    const bool in_doubt = host::frame_in_doubt(left.tally, left.same_boot).has_value();
    e2e::PlotterSim second_plotter(dir, {"--link", link});
    const e2e::Finished second = e2e::run(
        plotter_args(dir, link, {"--journal", journal, "--resume", "--from-origin", "--keys", to_exit}),
        dir.path());
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_NE(second.err.find(", from the job's origin"), std::string::npos) << second.err;
    second_plotter.process.signal(SIGTERM);
    ASSERT_EQ(second_plotter.process.wait(10'000), 0);
    Pen after;
    after.feed(received_bytes(second_plotter));
    std::vector<sim::Segment> drawn = before.drawn();
    for (sim::Segment s : after.drawn()) {
        s.from.x += 40;
        s.to.x += 40;
        drawn.push_back(s);
    }
    if (in_doubt)
        expect_same_segments(drawn, whole.drawn);
    else
        EXPECT_EQ(drawn, whole.drawn);
}

}  // namespace
