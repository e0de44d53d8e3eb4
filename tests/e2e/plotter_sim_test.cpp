// Runs the real plotter-sim binary on a pseudo-terminal and talks to it the
// way the plotter program does: raw termios, frames out, answer bytes in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "e2e_support.h"
#include "frames.h"

namespace {

// A safety limit so that a broken simulator fails the test instead of
// hanging it; no test depends on how fast anything happens.
constexpr int patience_ms = 10'000;

// Reads up to `count` bytes, waiting at most patience_ms for each.
std::vector<std::uint8_t> read_bytes(int fd, std::size_t count) {
    std::vector<std::uint8_t> got;
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, patience_ms) <= 0) break;
        std::uint8_t buffer[64];
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// plotter-sim with its standard output and error in files of `dir`.
class SimProcess {
public:
    SimProcess(const test::TempDir& dir, const std::vector<std::string>& args)
        : dir_(dir), process_(argv_of(args), dir.file("stdout.txt"), dir.file("stderr.txt")) {}

    // The first line of standard output: the device path.
    std::string first_line() const {
        std::string out;
        test::wait_for([&] { return (out = stdout_text()).find('\n') != std::string::npos; }, patience_ms);
        return out.substr(0, out.find('\n'));
    }
    std::string stdout_text() const { return dir_.read("stdout.txt"); }
    // Sends the signal and returns the exit status.
    int stop(int signal = SIGTERM) {
        process_.signal(signal);
        return wait_exit();
    }
    // The exit status, 128+N after signal N, -1 if it did not end in time.
    int wait_exit() { return process_.wait(patience_ms).value_or(-1); }
    pid_t pid() const { return process_.pid(); }

private:
    static std::vector<std::string> argv_of(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {e2e::plotter_sim_bin};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    const test::TempDir& dir_;
    test::Background process_;
};

// Opens the device as the plotter program does: raw, no controlling tty.
int open_raw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return fd;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, B9600);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

void write_frames(int fd, const std::vector<wire::Frame>& sent) {
    frames::Bytes bytes;
    for (const auto& f : sent) frames::append(bytes, f);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

long cpu_ticks(pid_t pid) {
    std::istringstream in(test::read_file("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    // utime and stime are fields 14 and 15; the name (field 2) has no spaces here.
    for (int i = 1; i <= 13; ++i) in >> field;
    long utime = 0, stime = 0;
    in >> utime >> stime;
    return utime + stime;
}

TEST(PlotterSim, ServesFramesThenSavesRecordAndPlotOnSigterm) {
    const test::TempDir dir;
    const std::string link = dir.file("ttyPLOTTER");
    SimProcess sim(dir, {"--frames", dir.file("frames.txt"), "--svg", dir.file("plot.svg"), "--link", link});
    const std::string device = sim.first_line();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(device, target);

    const int fd = open_raw(link);
    ASSERT_GE(fd, 0);
    wire::Frame bad = frames::encode("F 7");
    bad[14] ^= 0x10;
    const std::vector<wire::Frame> sent = {
        frames::encode("start"), frames::encode("F 40"), frames::encode("free"), frames::encode("R 300"), bad,
        frames::encode("up 1")};
    write_frames(fd, sent);
    EXPECT_EQ(read_bytes(fd, 3), (std::vector<std::uint8_t>{0x06, 0x06, 0x06}));
    close(fd);

    EXPECT_EQ(sim.stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

    const std::vector<std::string> record = test::lines_of(dir.read("frames.txt"));
    const std::vector<std::string> texts = {"start",         "rails_forward 40 speed 80",
                                            "carriage_free", "carriage_right 300 speed 80",
                                            "bad checksum",  "carriage_up 1 speed 80"};
    ASSERT_EQ(record.size(), sent.size());
    for (std::size_t i = 0; i < record.size(); ++i) {
        // "<ms>.<us> <15 hex bytes>  # <decoding>"
        const std::string& line = record[i];
        const std::size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        const std::string time = line.substr(0, space);
        EXPECT_EQ(time.find_first_not_of("0123456789."), std::string::npos) << line;
        EXPECT_EQ(time.size() - time.find('.'), 4u) << line;
        EXPECT_EQ(line.substr(space + 1), frames::hex(sent[i]) + "  # " + texts[i]);
    }

    const std::string svg = dir.read("plot.svg");
    EXPECT_NE(svg.find("<path d=\"M 0 40 L 300 40\"/>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<path d=\"M 0 0 L 0 40\"/>"), std::string::npos) << svg;

    const std::vector<std::string> err = test::lines_of(dir.read("stderr.txt"));
    ASSERT_EQ(err.size(), 1u);
    EXPECT_NE(err[0].find("5 frames, 1 bad"), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("3 answers"), std::string::npos) << err[0];
}

// The program may close the device and open it again (a second run); the
// simulator must go on serving, not spin on a hung-up master.
TEST(PlotterSim, ServesAProgramThatReopensTheDevice) {
    const test::TempDir dir;
    SimProcess sim(dir, {"--svg", dir.file("plot.svg")});
    const std::string device = sim.first_line();
    for (int run = 1; run <= 3; ++run) {
        const int fd = open_raw(device);
        ASSERT_GE(fd, 0);
        write_frames(fd, {frames::encode('4', run, frames::motion_speed)});
        EXPECT_EQ(read_bytes(fd, 1).size(), 1u) << "run " << run;
        close(fd);
    }
    EXPECT_EQ(sim.stop(SIGINT), 0);
    EXPECT_NE(dir.read("stderr.txt").find("pen at (6, 0)"), std::string::npos);
}

// Idle, it sleeps in poll: a busy loop would burn a CPU tick every 10 ms.
TEST(PlotterSim, UsesNoCpuWhileIdle) {
    const test::TempDir dir;
    SimProcess sim(dir, {"--svg", dir.file("plot.svg")});
    const std::string device = sim.first_line();
    ASSERT_FALSE(device.empty());
    const long before = cpu_ticks(sim.pid());
    usleep(400'000);
    EXPECT_LE(cpu_ticks(sim.pid()) - before, 5);
    EXPECT_EQ(sim.stop(), 0);
}

TEST(PlotterSim, BadOptionIsOneLineAndExitTwo) {
    const test::TempDir dir;
    SimProcess sim(dir, {"--step-rate", "quick"});
    EXPECT_EQ(sim.wait_exit(), 2);
    EXPECT_EQ(sim.stdout_text(), "");
    const std::vector<std::string> err = test::lines_of(dir.read("stderr.txt"));
    ASSERT_EQ(err.size(), 1u);
    EXPECT_EQ(err[0].rfind("plotter-sim: ", 0), 0u) << err[0];
}

TEST(PlotterSim, HelpGoesToStdoutAndExitsZero) {
    const test::TempDir dir;
    SimProcess sim(dir, {"--help"});
    EXPECT_EQ(sim.wait_exit(), 0);
    const std::string help = sim.stdout_text();
    for (const char* option : {"--svg", "--frames", "--link", "--step-rate", "--no-answer", "--answer-twice",
                               "--chatter", "--garble", "--baud-pace", "--vanish-after", "--vanish-mid-frame",
                               "--vanish-for", "--vanish-times", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(PlotterSim, UnwritableSvgFailsBeforeServing) {
    const test::TempDir dir;
    SimProcess sim(dir, {"--svg", dir.file("no/such/folder/plot.svg")});
    EXPECT_EQ(sim.wait_exit(), 1);
    EXPECT_EQ(sim.stdout_text(), "");
    EXPECT_NE(dir.read("stderr.txt").find("cannot write"), std::string::npos);
}

// The drawing and the frame record are never one file, and a start so
// refused changes neither; a record that cannot be written is told and
// ends with exit status 1.
TEST(PlotterSim, OutputsThatAreOneFileOrCannotBeWritten) {
    const test::TempDir dir;
    dir.write("same.txt", "kept");
    SimProcess same(dir, {"--svg", dir.file("same.txt"), "--frames", dir.file("same.txt")});
    EXPECT_EQ(same.wait_exit(), 2);
    EXPECT_EQ(same.stdout_text(), "");
    EXPECT_EQ(dir.read("stderr.txt"), "plotter-sim: --frames " + dir.file("same.txt") +
                                          " is the same file as --svg " + dir.file("same.txt") + "\n");
    EXPECT_EQ(dir.read("same.txt"), "kept");

    SimProcess full(dir, {"--svg", dir.file("plot.svg"), "--frames", "/dev/full"});
    const int fd = open_raw(full.first_line());
    ASSERT_GE(fd, 0);
    write_frames(fd, {frames::encode("start"), frames::encode("F 40")});
    EXPECT_EQ(read_bytes(fd, 1).size(), 1u);  // the motion's answer: both frames are in
    close(fd);
    EXPECT_EQ(full.stop(), 1);
    EXPECT_NE(dir.read("stderr.txt").find("plotter-sim: cannot write /dev/full: No space left on device\n"),
              std::string::npos)
        << dir.read("stderr.txt");
}

}  // namespace
