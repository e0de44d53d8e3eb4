// Runs the real plotter-sim binary on a pseudo-terminal and talks to it the
// way the plotter program does: raw termios, frames out, answer bytes in.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "sim_frames.h"
#include "temp_dir.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the simulator
// gets the test's environment.
extern char** environ;

using namespace simtest;

namespace {

// A safety limit so that a broken simulator fails the test instead of
// hanging it; no test depends on how fast anything happens.
constexpr int patience_ms = 10'000;

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// comparison in the test.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A newline at the end adds no empty last line, so the size is the number of lines written.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Reads up to `count` bytes, waiting at most patience_ms for each.
std::vector<std::uint8_t> read_bytes(int fd, std::size_t count) {
    std::vector<std::uint8_t> got;
    // Returns what it has on a timeout, an error or end of file, so callers compare the size or
    // content to notice a short read.
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, patience_ms) <= 0) break;
        std::uint8_t buffer[64];
        // Never asks for more than is still wanted, so bytes beyond count stay in the device for a
        // later read.
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// Owns one running simulator: its process id and the reading end of a pipe from its standard
// output, while standard error goes to a file. A test reads first_line to learn the device and to
// know that serving has begun, then ends the process with stop, or with wait_exit if it exits by
// itself. The destructor cleans up after a test that returned early.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args, const std::string& stderr_path) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> argv_text = {PLOTTER_SIM_PATH};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // These pointers go into the strings of argv_text, which must not grow or change until
        // posix_spawn has returned.
        for (std::string& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number and may leave pid_ unspecified on failure, so it is
        // set back to -1, which the destructor takes as no child.
        if (posix_spawn(&pid_, PLOTTER_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the writing end must go, or reading the pipe would never meet end
        // of file after the child exits.
        close(out[1]);
        stdout_fd_ = out[0];
    }
    ~SimProcess() {
        // wait_exit sets pid_ to -1 once the child is reaped, so only a child still unreaped is
        // killed here.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_fd_ >= 0) close(stdout_fd_);
    }

    // The first line of standard output: the device path.
    std::string first_line() {
        std::string line;
        for (std::uint8_t c : read_until_newline()) line += static_cast<char>(c);
        return line;
    }
    std::string rest_of_stdout() {
        std::string text;
        char buffer[256];
        // Reads to end of file, which comes when the child has exited. The tests call it after
        // wait_exit, so the output has to fit in the pipe's buffer or the child could not finish
        // writing.
        for (ssize_t n; (n = read(stdout_fd_, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        return text;
    }
    // Sends the signal and returns the exit status (-1 if it did not exit).
    int stop(int signal = SIGTERM) {
        // Call this once, on a running child: wait_exit leaves pid_ at -1, which kill takes to
        // mean every process it may signal.
        kill(pid_, signal);
        return wait_exit();
    }
    int wait_exit() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // Death by a signal gives -1, so a crash cannot pass for exit status 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid() const { return pid_; }

private:
    std::vector<std::uint8_t> read_until_newline() {
        std::vector<std::uint8_t> line;
        for (;;) {
            pollfd p{stdout_fd_, POLLIN, 0};
            if (poll(&p, 1, patience_ms) <= 0) return line;
            char c;
            // Reads one byte at a time so that nothing past the newline is taken from the pipe;
            // rest_of_stdout can still return it.
            if (read(stdout_fd_, &c, 1) != 1 || c == '\n') return line;
            line.push_back(static_cast<std::uint8_t>(c));
        }
    }

    pid_t pid_ = -1;
    int stdout_fd_ = -1;
};

// Opens the device as the plotter program does: raw, no controlling tty.
int open_raw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return fd;
    termios tio{};
    tcgetattr(fd, &tio);
    // Without raw mode the terminal layer would hold input until a newline, echo it and translate
    // some bytes, which would spoil binary frames and answers.
    cfmakeraw(&tio);
    cfsetspeed(&tio, B9600);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

void write_frames(int fd, const std::vector<sim::Frame>& frames) {
    std::vector<std::uint8_t> bytes;
    for (const auto& f : frames) append(bytes, f);
    // A failed ASSERT returns from this helper only; the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string hex_of(const sim::Frame& f) {
    std::string text;
    // Room for a space, two hex digits and the closing zero.
    char byte[4];
    for (std::uint8_t b : f) {
        std::snprintf(byte, sizeof byte, "%s%02X", text.empty() ? "" : " ", b);
        text += byte;
    }
    return text;
}

long cpu_ticks(pid_t pid) {
    std::istringstream in(read_text("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    // utime and stime are fields 14 and 15; the name (field 2) has no spaces here.
    for (int i = 1; i <= 13; ++i) in >> field;
    long utime = 0, stime = 0;
    in >> utime >> stime;
    return utime + stime;
}

TEST(PlotterSim, ServesFramesThenSavesRecordAndPlotOnSigterm) {
    const TempDir dir;
    const std::string link = dir.file("ttyPLOTTER");
    SimProcess sim({"--frames", dir.file("frames.txt"), "--svg", dir.file("plot.svg"), "--link", link},
                   dir.file("stderr.txt"));
    const std::string device = sim.first_line();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    char target[256] = {};
    // readlink adds no closing zero; asking for one byte less than the zeroed buffer holds keeps
    // the text terminated.
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(device, target);

    const int fd = open_raw(link);
    ASSERT_GE(fd, 0);
    sim::Frame bad = motion('1', 7);
    // Damages the last checksum byte only, so the recorded command and count are still those of
    // the frame that was sent.
    bad[14] ^= 0x10;
    const std::vector<sim::Frame> frames = {start_frame(),     motion('1', 40), free_frame(),
                                            motion('4', 300), bad,             motion('6', 1)};
    write_frames(fd, frames);
    // Four motion frames are sent but the bad one gets no answer, which leaves three. Waiting for
    // them also ensures the last frame was handled before the signal is sent.
    EXPECT_EQ(read_bytes(fd, 3), (std::vector<std::uint8_t>{0x06, 0x06, 0x06}));
    close(fd);

    EXPECT_EQ(sim.stop(SIGTERM), 0);
    // symlink_status looks at the link itself. Following it would report a leftover link as gone
    // once the device behind it had vanished.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

    const std::vector<std::string> record = lines_of(read_text(dir.file("frames.txt")));
    const std::vector<std::string> texts = {"start",        "rails_forward 40 speed 80",
                                            "carriage_free", "carriage_right 300 speed 80",
                                            "bad checksum", "carriage_up 1 speed 80"};
    // The bad frame has its line in the record too, so record and frames match index by index.
    ASSERT_EQ(record.size(), frames.size());
    for (std::size_t i = 0; i < record.size(); ++i) {
        // "<ms>.<us> <15 hex bytes>  # <decoding>"
        const std::string& line = record[i];
        const std::size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        const std::string time = line.substr(0, space);
        EXPECT_EQ(time.find_first_not_of("0123456789."), std::string::npos) << line;
        // From the dot to the end are four characters: the dot and three digits.
        EXPECT_EQ(time.size() - time.find('.'), 4u) << line;
        EXPECT_EQ(line.substr(space + 1), hex_of(frames[i]) + "  # " + texts[i]);
    }

    const std::string svg = read_text(dir.file("plot.svg"));
    // The drawn line starts at y 40 because the first motion ran before carriage_free, with the
    // pen still raised; that move is the other path, from 0 0 to 0 40.
    EXPECT_NE(svg.find("<path d=\"M 0 40 L 300 40\"/>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<path d=\"M 0 0 L 0 40\"/>"), std::string::npos) << svg;

    const std::vector<std::string> err = lines_of(read_text(dir.file("stderr.txt")));
    ASSERT_EQ(err.size(), 1u);
    // Six frames were sent; the count of 5 leaves out the bad one.
    EXPECT_NE(err[0].find("5 frames, 1 bad"), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("3 answers"), std::string::npos) << err[0];
}

// The program may close the device and open it again (a second run); the
// simulator must go on serving, not spin on a hung-up master.
TEST(PlotterSim, ServesAProgramThatReopensTheDevice) {
    const TempDir dir;
    SimProcess sim({"--svg", dir.file("plot.svg")}, dir.file("stderr.txt"));
    const std::string device = sim.first_line();
    for (int run = 1; run <= 3; ++run) {
        const int fd = open_raw(device);
        ASSERT_GE(fd, 0);
        write_frames(fd, {motion('4', run)});
        // Waiting for the answer before closing makes sure this run's motion was taken in.
        EXPECT_EQ(read_bytes(fd, 1).size(), 1u) << "run " << run;
        close(fd);
    }
    EXPECT_EQ(sim.stop(SIGINT), 0);
    // The position carries over between openings: 1 + 2 + 3 = 6 to the right.
    EXPECT_NE(read_text(dir.file("stderr.txt")).find("pen at (6, 0)"), std::string::npos);
}

// Idle, it sleeps in poll: a busy loop would burn a CPU tick every 10 ms.
TEST(PlotterSim, UsesNoCpuWhileIdle) {
    const TempDir dir;
    SimProcess sim({"--svg", dir.file("plot.svg")}, dir.file("stderr.txt"));
    const std::string device = sim.first_line();
    ASSERT_FALSE(device.empty());
    // Taken after the device line has arrived, so the cost of starting up is not counted.
    const long before = cpu_ticks(sim.pid());
    usleep(400'000);
    // A busy loop would use about 40 ticks in 400 ms; the limit of 5 leaves room for a few stray
    // wake-ups.
    EXPECT_LE(cpu_ticks(sim.pid()) - before, 5);
    EXPECT_EQ(sim.stop(), 0);
}

TEST(PlotterSim, BadOptionIsOneLineAndExitTwo) {
    const TempDir dir;
    SimProcess sim({"--step-rate", "quick"}, dir.file("stderr.txt"));
    EXPECT_EQ(sim.wait_exit(), 2);
    // No device path may be printed when the options are refused, since a caller would take it as
    // a sign that serving has begun.
    EXPECT_EQ(sim.rest_of_stdout(), "");
    const std::vector<std::string> err = lines_of(read_text(dir.file("stderr.txt")));
    ASSERT_EQ(err.size(), 1u);
    EXPECT_EQ(err[0].rfind("plotter-sim: ", 0), 0u) << err[0];
}

TEST(PlotterSim, HelpGoesToStdoutAndExitsZero) {
    const TempDir dir;
    SimProcess sim({"--help"}, dir.file("stderr.txt"));
    EXPECT_EQ(sim.wait_exit(), 0);
    const std::string help = sim.rest_of_stdout();
    for (const char* option : {"--svg", "--frames", "--link", "--step-rate", "--no-answer", "--answer-twice",
                               "--chatter", "--garble", "--baud-pace", "--vanish-after", "--vanish-mid-frame",
                               "--vanish-for", "--vanish-times", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(PlotterSim, UnwritableSvgFailsBeforeServing) {
    const TempDir dir;
    SimProcess sim({"--svg", dir.file("no/such/folder/plot.svg")}, dir.file("stderr.txt"));
    // Status 1 is for output that cannot be written, as opposed to 2 for a bad option. The empty
    // standard output shows that it failed before a device was offered.
    EXPECT_EQ(sim.wait_exit(), 1);
    EXPECT_EQ(sim.rest_of_stdout(), "");
    EXPECT_NE(read_text(dir.file("stderr.txt")).find("cannot write"), std::string::npos);
}

}  // namespace
