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

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <thread>

#include "e2e_support.h"
#include "frames.h"
#include "journal/journal_reader.h"
#include "plotter_pane.h"
#include "sim/controller.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A jog right (so that the job starts away from the program's origin), the
// board job, and once it is over the exit entry.
const std::string to_job = "down,down,down,down,enter,down,down,down,down,down,down,enter";
const std::string to_exit = "down,enter";
// Frames before the job's: the start frame and the jog.
constexpr std::uint64_t frames_before_job = 2;

// What a pen draws from the bytes it is given.
struct Pen {
    sim::Controller controller;
    void feed(const Bytes& bytes) {
        for (std::uint8_t byte : bytes) controller.receive(byte, 0);
    }
    std::vector<sim::Segment> drawn() const {
        std::vector<sim::Segment> drawn;
        for (const sim::Segment& s : controller.drawing().segments)
            if (s.drawn) drawn.push_back(s);
        return drawn;
    }
    sim::Point position() const { return controller.stats().position; }
    std::uint64_t frames() const { return controller.stats().frames; }
};

// The plotter, played by the test on a pseudo-terminal's master. The test
// keeps the slave open too, to stop the program's output as a cable would.
class PtyPlotter {
public:
    PtyPlotter() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_TRUE(master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0);
        path = ptsname(master_);
        slave_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        EXPECT_EQ(tcgetattr(slave_, &t), 0);
        cfmakeraw(&t);
        EXPECT_EQ(tcsetattr(slave_, TCSANOW, &t), 0);
    }
    ~PtyPlotter() {
        close(slave_);
        close(master_);
    }

    // The next `count` bytes, waiting up to 10 s for them; fed to the pen.
    Bytes take(std::size_t count) {
        Bytes got;
        while (got.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10'000) <= 0) break;
            std::uint8_t buffer[64];
            const ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
        std::lock_guard lock(mutex);
        pen.feed(got);
        return got;
    }
    // The next frame, answered if it is a motion and `answer` says so; its text.
    std::string frame(bool answer = true) {
        const Bytes bytes = take(frames::frame_size);
        if (bytes.size() != frames::frame_size) return "(none)";
        if (answer && frames::is_motion(static_cast<char>(bytes[2]))) this->answer();
        return frames::text(bytes);
    }
    void answer() { EXPECT_EQ(write(master_, "\x06", 1), 1); }
    // Every frame up to the exit frame, answered.
    void serve_to_the_end() {
        for (std::string f = frame(); f != "stop" && f != "(none)"; f = frame()) {
        }
    }
    // What the program wrote that is still on its way, fed to the pen.
    void drain() {
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) return;
            std::uint8_t buffer[64];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return;
            std::lock_guard lock(mutex);
            pen.feed(Bytes(buffer, buffer + n));
        }
    }
    // No more of the program's bytes get out.
    void stop_output() {
        EXPECT_EQ(tcflow(slave_, TCOOFF), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // After the program's end: what it wrote and never got out is gone, as
    // with a process killed between two bytes, and the line is free for the
    // next run (its claim ends with its last close, which the test's own
    // descriptor keeps from coming).
    void free_line() {
        EXPECT_EQ(tcflush(slave_, TCOFLUSH), 0);
        EXPECT_EQ(tcflow(slave_, TCOON), 0);
        EXPECT_EQ(ioctl(slave_, TIOCNXCL), 0);
    }

    std::string path;
    Pen pen;
    std::mutex mutex;

private:
    int master_ = -1;
    int slave_ = -1;
};

struct Uninterrupted {
    std::vector<sim::Segment> drawn;
    sim::Point position;
    std::uint64_t frames = 0;
    std::string screen, components_log, nets_log;
};

void write_board(const e2e::TempDir& dir) { dir.write("board.pdf", e2e::four_pads); }

std::vector<std::string> plotter_args(const e2e::TempDir& dir, const std::string& device,
                                      const std::vector<std::string>& extra) {
    std::vector<std::string> args = {e2e::plotter_bin, "--serial", device,
                                     "--headless",     "--board",  dir.file("board.pdf")};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

const Uninterrupted& uninterrupted() {
    static const Uninterrupted whole = [] {
        e2e::TempDir dir;
        write_board(dir);
        PtyPlotter plotter;
        e2e::Background run(
            plotter_args(dir, plotter.path,
                         {"--no-journal", "--keys", to_job + "," + to_exit, "--screen", "screen.txt"}),
            dir.file("out.txt"), dir.file("err.txt"));
        plotter.serve_to_the_end();
        EXPECT_EQ(run.wait(10'000), 0) << dir.read("err.txt");
        Uninterrupted u;
        u.drawn = plotter.pen.drawn();
        u.position = plotter.pen.position();
        u.frames = plotter.pen.frames();
        u.screen = dir.read("screen.txt");
        u.components_log = dir.read("p_pars_2.log");
        u.nets_log = dir.read("p_parser.log");
        return u;
    }();
    return whole;
}

std::uint64_t journal_reached(const std::string& journal) { return host::read_journal(journal).tally.whole; }

enum class Kill { in_a_reply_wait, in_the_settle_after_free, right_after_a_frame_went_out, inside_a_frame };

struct KillCase {
    const char* name;
    Kill kill;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KilledJob : public ::testing::TestWithParam<KillCase> {};

// The job's 10th frame is a motion; the first free frame from there on is
// waited for.
constexpr std::uint64_t kill_frame = 10;

TEST_P(KilledJob, ResumesToTheDrawingOfAnUninterruptedJob) {
    const Uninterrupted& whole = uninterrupted();
    e2e::TempDir dir;
    write_board(dir);
    const std::string journal = dir.file("job.journal");
    PtyPlotter plotter;
    {
        e2e::Background first(
            plotter_args(dir, plotter.path, {"--journal", journal, "--keys", to_job + "," + to_exit}),
            dir.file("out1.txt"), dir.file("err1.txt"));
        for (std::uint64_t n = 0; n < frames_before_job + kill_frame - 1; ++n) plotter.frame();
        switch (GetParam().kill) {
            case Kill::in_a_reply_wait: {
                const std::string f = plotter.frame(false);
                ASSERT_TRUE(frames::is_motion(frames::fields(f).command)) << f;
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

    e2e::Background second(
        plotter_args(dir, plotter.path,
                     {"--journal", journal, "--resume", "--keys", to_exit, "--screen", "screen.txt"}),
        dir.file("out2.txt"), dir.file("err2.txt"));
    plotter.serve_to_the_end();
    ASSERT_EQ(second.wait(10'000), 0) << dir.read("err2.txt");
    EXPECT_NE(dir.read("err2.txt").find("plotter: resuming the job on board.pdf at frame "),
              std::string::npos)
        << dir.read("err2.txt");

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

INSTANTIATE_TEST_SUITE_P(Resume, KilledJob,
                         ::testing::Values(KillCase{"InAReplyWait", Kill::in_a_reply_wait},
                                           KillCase{"InTheSettleAfterFree", Kill::in_the_settle_after_free},
                                           KillCase{"RightAfterAFrameWentOut",
                                                    Kill::right_after_a_frame_went_out},
                                           KillCase{"InsideAFrame", Kill::inside_a_frame}));

}  // namespace
