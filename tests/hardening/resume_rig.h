// The pieces of the resume tests that play the plotter on a pseudo-
// terminal and run the real binary headless: the plotter and its pen, the
// program's arguments, the uninterrupted job to compare with, a job killed
// in a reply wait, and journals spoilt or of another boot.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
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
#include <map>
#include <mutex>
#include <thread>
#include "e2e_support.h"
#include "frames.h"
#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "plotter_pane.h"
#include "sim/controller.h"
#include "wire/commands.h"

namespace resume_rig {

using Bytes = std::vector<std::uint8_t>;

// A jog right (so that the job starts away from the program's origin), the
// board job, and once it is over the exit entry.
inline const std::string to_job = "down,down,down,down,enter,down,down,down,down,down,down,enter";
inline const std::string to_exit = "down,enter";
// Frames before the job's: the start frame and the jog.
constexpr std::uint64_t frames_before_job = 2;
// The job's 10th frame is a motion; the first free frame from there on is
// waited for.
constexpr std::uint64_t kill_frame = 10;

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
        const Bytes bytes = take(wire::frame_size);
        if (bytes.size() != wire::frame_size) return "(none)";
        if (answer && wire::is_motion(bytes[wire::command_at])) this->answer();
        return frames::text(bytes);
    }
    void answer() { EXPECT_EQ(write(master_, "\x06", 1), 1); }
    // Every frame up to the exit frame, answered.
    void serve_to_the_end() {
        for (std::string f = frame(); f != "stop" && f != "(none)"; f = frame()) {
        }
    }
    // What the program wrote that is still on its way, fed to the pen; how many bytes.
    std::size_t drain() {
        std::size_t drained = 0;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) return drained;
            std::uint8_t buffer[64];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return drained;
            drained += static_cast<std::size_t>(n);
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

// The four pads, or the four pads and a wire, which the short plot order
// draws from its far end.
inline void write_board(const e2e::TempDir& dir, bool with_a_wire = false) {
    dir.write("board.pdf", with_a_wire ? e2e::four_pads_and_a_wire : std::string(e2e::four_pads));
}

// The plotter, headless, in `dir`: its logs and its screen file go there.
inline std::vector<std::string> plotter_args(const e2e::TempDir& dir, const std::string& device,
                                             const std::vector<std::string>& extra) {
    std::string command = "cd " + e2e::quote(dir.path().string()) + " && exec " +
                          e2e::quote(e2e::plotter_bin) + " --serial " + e2e::quote(device) +
                          " --headless --board board.pdf";
    for (const std::string& a : extra) {
        command += ' ';
        command += e2e::quote(a);
    }
    return {"/bin/sh", "-c", command};
}

// The job uninterrupted, in the plot order named (file, short).
inline const Uninterrupted& uninterrupted(const std::string& order = "file", bool with_a_wire = false) {
    static std::map<std::pair<std::string, bool>, Uninterrupted> runs;
    const std::pair<std::string, bool> key{order, with_a_wire};
    if (const auto done = runs.find(key); done != runs.end()) return done->second;
    return runs[key] = [&] {
        e2e::TempDir dir;
        write_board(dir, with_a_wire);
        PtyPlotter plotter;
        e2e::Background run(plotter_args(dir, plotter.path,
                                         {"--no-journal", "--order", order, "--keys", to_job + "," + to_exit,
                                          "--screen", "screen.txt"}),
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
        EXPECT_FALSE(u.screen.empty() || u.components_log.empty() || u.nets_log.empty() || u.drawn.empty());
        return u;
    }();
}

inline std::uint64_t journal_reached(const std::string& journal) {
    return host::read_journal(journal).tally.whole;
}

// The journal of a job killed in the reply wait of its 10th frame, once
// the job's dry run has told the journal the job's total; on `device` when
// given (a name of the plotter's device), else on the plotter's own name.
inline void kill_in_a_reply_wait(const e2e::TempDir& dir, PtyPlotter& plotter, const std::string& journal,
                                 const std::string& device = {}) {
    e2e::Background first(plotter_args(dir, device.empty() ? plotter.path : device,
                                       {"--journal", journal, "--keys", to_job + "," + to_exit}),
                          dir.file("out1.txt"), dir.file("err1.txt"));
    for (std::uint64_t n = 0; n < frames_before_job + kill_frame - 1; ++n) plotter.frame();
    plotter.frame(false);
    ASSERT_TRUE(e2e::wait_for([&] {
        const host::JournalFile j = host::read_journal(journal);
        return j.tally.whole == kill_frame && j.tally.total;
    }));
    first.signal(SIGKILL);
    ASSERT_EQ(first.wait(10'000), 128 + SIGKILL);
    plotter.free_line();
}

// The journal with one bit of the byte at `at` flipped.
inline std::string spoilt(std::string bytes, std::size_t at) {
    bytes.at(at) = static_cast<char>(bytes[at] ^ 0x04);
    return bytes;
}

// The journal as a later boot of the machine finds it: its head says that
// another boot wrote it (what a power cut, a crash of the system or a
// reboot leaves).
inline std::string of_another_boot(const std::string& bytes) {
    host::DecodedStart start = host::decode_journal_start(bytes);
    EXPECT_EQ(start.fault, host::DecodedStart::Fault::none);
    start.head.boot = "another boot";
    return host::encode_journal_start(start.head) + bytes.substr(start.length);
}

// The same segments on the sheet, each drawn once or more (a frame in
// doubt drawn again retraces its own line), none missing and none stray.
inline void expect_same_segments(const std::vector<sim::Segment>& got,
                                 const std::vector<sim::Segment>& want) {
    for (const sim::Segment& s : got)
        EXPECT_NE(std::find(want.begin(), want.end(), s), want.end())
            << "stray " << s.from.x << "," << s.from.y << " to " << s.to.x << "," << s.to.y;
    for (const sim::Segment& s : want)
        EXPECT_NE(std::find(got.begin(), got.end(), s), got.end())
            << "missing " << s.from.x << "," << s.from.y << " to " << s.to.x << "," << s.to.y;
}

// A journal whose frame is in doubt: the plain resume is refused naming it,
// with nothing sent and the journal as it was; the operator switches the
// plotter off and on and brings the pen to the job's origin (40 steps right
// of the program's), and the resume from there completes the board (in the
// job's plot order, on the board with or without its wire).
inline void expect_in_doubt_then_from_the_origin(const e2e::TempDir& dir, PtyPlotter& plotter,
                                                 const std::string& journal,
                                                 const std::string& order = "file",
                                                 bool with_a_wire = false) {
    const std::string left = test::read_file(journal);
    const e2e::Finished plain =
        e2e::run(plotter_args(dir, plotter.path,
                              {"--journal", journal, "--order", order, "--resume", "--keys", to_exit}),
                 dir.path());
    EXPECT_EQ(plain.exit_code, 2);
    EXPECT_NE(plain.err.find(" is in doubt: the journal cannot tell whether the plotter ran it; if it did"),
              std::string::npos)
        << plain.err;
    EXPECT_EQ(plotter.drain(), 0u);
    EXPECT_EQ(test::read_file(journal), left);
    std::vector<sim::Segment> sheet = plotter.pen.drawn();
    plotter.pen.controller = sim::Controller();
    e2e::Background second(plotter_args(dir, plotter.path,
                                        {"--journal", journal, "--order", order, "--resume", "--from-origin",
                                         "--keys", to_exit}),
                           dir.file("out-origin.txt"), dir.file("err-origin.txt"));
    plotter.serve_to_the_end();
    ASSERT_EQ(second.wait(10'000), 0) << dir.read("err-origin.txt");
    for (sim::Segment s : plotter.pen.drawn()) {
        s.from.x += 40;
        s.to.x += 40;
        sheet.push_back(s);
    }
    expect_same_segments(sheet, uninterrupted(order, with_a_wire).drawn);
}

}  // namespace resume_rig
