// plotter-sim acting out a USB serial adapter that is pulled and plugged
// back in, seen by a plain client on the --link path the way a program on a
// by-id path sees it: its line hangs up, the path goes, a new device comes
// up at the same path, and the controller has kept its pen, its position
// and its drawing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using Frame = std::vector<std::uint8_t>;

// A safety limit so that a broken simulator fails the test instead of
// hanging it; nothing depends on how fast anything happens.
constexpr int patience_ms = 15'000;
// Bytes of a frame the device takes before it goes in the middle of one.
constexpr std::size_t cut_frame_bytes = 7;

Frame frame(char command, int count = 0, int speed = 0) {
    const auto c = static_cast<std::uint16_t>(count);
    Frame f = {'A',
               'Z',
               static_cast<std::uint8_t>(command),
               static_cast<std::uint8_t>(c & 0xFF),
               static_cast<std::uint8_t>(speed),
               static_cast<std::uint8_t>(c >> 8),
               0,
               0,
               0,
               0,
               0,
               0,
               0};
    unsigned sum = 0;
    for (std::uint8_t b : f) sum += b;
    f.push_back(static_cast<std::uint8_t>(sum >> 8));
    f.push_back(static_cast<std::uint8_t>(sum));
    return f;
}

Frame motion(char command, int count) { return frame(command, count, 80); }
bool answered(const Frame& f) { return f[2] >= '1' && f[2] <= '6'; }

// Start, travel, pen down, a drawn line (the 4th frame, a motion), then more
// drawing and travel after it. The last frame is answered, so that the
// client knows it was taken before it ends the run.
const std::vector<Frame> job = {frame('0', 1),   motion('1', 40), frame('7'),      motion('4', 300),
                                motion('1', 20), motion('6', 1),  motion('3', 100)};
constexpr std::size_t vanish_after = 4;

// Opens the device as a serial program does: raw, not blocking, no
// controlling terminal.
int open_line(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fd;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Writes the frame a byte at a time, waiting while the line takes none;
// the bytes that went out before the line failed.
std::size_t write_frame(int fd, const Frame& f) {
    std::size_t sent = 0;
    while (sent < f.size()) {
        if (::write(fd, &f[sent], 1) == 1) {
            ++sent;
            continue;
        }
        if (errno != EAGAIN) return sent;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, patience_ms) <= 0) return sent;
    }
    return sent;
}

std::optional<std::uint8_t> read_answer(int fd) {
    pollfd p{fd, POLLIN, 0};
    std::uint8_t byte = 0;
    if (::poll(&p, 1, patience_ms) <= 0 || ::read(fd, &byte, 1) != 1) return std::nullopt;
    return byte;
}

// Sends the frames, taking the answer of every motion.
void send_frames(int fd, std::vector<Frame>::const_iterator from, std::vector<Frame>::const_iterator to) {
    for (auto f = from; f != to; ++f) {
        ASSERT_EQ(write_frame(fd, *f), f->size());
        if (answered(*f)) {
            EXPECT_EQ(read_answer(fd), std::optional<std::uint8_t>(0x06));
        }
    }
}

// What a program sees of a pulled adapter: a hang-up, reads at their end,
// writes failing.
void expect_hung_up(int fd) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, patience_ms), 1);
    EXPECT_TRUE(p.revents & POLLHUP) << p.revents;
    std::uint8_t byte;
    EXPECT_LE(::read(fd, &byte, 1), 0);
    const std::uint8_t a = 'A';
    EXPECT_EQ(::write(fd, &a, 1), -1);
    EXPECT_EQ(errno, EIO);
}

std::string link_target(const std::string& link) {
    char target[256];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

e2e::SimTook uninterrupted() {
    const e2e::TempDir dir;
    e2e::PlotterSim sim(dir);
    const int fd = open_line(sim.device);
    EXPECT_GE(fd, 0);
    send_frames(fd, job.begin(), job.end());
    ::close(fd);
    return e2e::stop_sim(sim);
}

struct Case {
    const char* what;
    bool mid_frame;
};

TEST(VanishingDevice, ComesBackAtItsLinkWithTheControllerAsItWas) {
    const e2e::SimTook reference = uninterrupted();
    ASSERT_EQ(reference.record.size(), job.size());
    const std::vector<std::string> reference_frames = e2e::frame_texts(reference.record);
    ASSERT_EQ(reference_frames.size(), job.size());

    for (const Case& c : {Case{"after a whole frame", false}, Case{"in the middle of a frame", true}}) {
        SCOPED_TRACE(c.what);
        const e2e::TempDir dir;
        std::filesystem::create_directories(dir.path() / "serial" / "by-id");
        const std::string link = dir.file("serial/by-id/usb-plotter-if00");
        std::vector<std::string> options = {
            "--link", link, "--vanish-after", std::to_string(vanish_after), "--vanish-for", "300"};
        if (c.mid_frame) options.push_back("--vanish-mid-frame");
        e2e::PlotterSim sim(dir, options);
        ASSERT_EQ(link_target(link), sim.device);

        int fd = open_line(link);
        ASSERT_GE(fd, 0);
        send_frames(fd, job.begin(), job.begin() + vanish_after);
        // After a whole frame the device holds the line before its answer
        // goes out, so nothing of the next frame leaves; in the middle of
        // one it takes some bytes first and drops what it took.
        const std::size_t sent = write_frame(fd, job[vanish_after]);
        if (c.mid_frame) {
            EXPECT_GE(sent, cut_frame_bytes);
        } else {
            EXPECT_EQ(sent, 0u);
        }
        expect_hung_up(fd);
        ::close(fd);

        // Back at the same path, as another device.
        ASSERT_TRUE(e2e::wait_for(
            [&] {
                const std::string target = link_target(link);
                return !target.empty() && target != sim.device && ::access(target.c_str(), F_OK) == 0;
            },
            patience_ms));
        const std::string device = link_target(link);
        fd = open_line(link);
        ASSERT_GE(fd, 0);
        send_frames(fd, job.begin() + vanish_after, job.end());
        ::close(fd);

        // The frames are the uninterrupted run's, and so is the drawing.
        const e2e::SimTook run = e2e::stop_and_compare(sim, reference_frames, reference.svg);
        EXPECT_EQ(run.devices, (std::vector<std::string>{sim.device, device}));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

        // Besides them, the two marks of the gap, where it was.
        const e2e::Record& record = run.record;
        ASSERT_EQ(record.size(), job.size() + 2);
        const std::string dropped = c.mid_frame ? " \\(" + std::to_string(sent) + " bytes dropped\\)" : "";
        const e2e::RecordLine& vanished = record[vanish_after];
        const e2e::RecordLine& back = record[vanish_after + 1];
        EXPECT_EQ(vanished.kind, e2e::RecordLine::Kind::mark);
        EXPECT_TRUE(std::regex_match(vanished.text, std::regex("vanished [0-9]+\\.[0-9]{3}" + dropped)))
            << vanished.text;
        EXPECT_EQ(back.kind, e2e::RecordLine::Kind::mark);
        EXPECT_TRUE(std::regex_match(back.text, std::regex("back [0-9]+\\.[0-9]{3} " + device))) << back.text;
    }
}

// A by-id folder is the adapter's, not ours: plotter-sim does not make it,
// and refuses the argument as any other bad one.
TEST(VanishingDevice, LinkInAMissingFolderIsRefused) {
    const e2e::TempDir dir;
    const e2e::Finished f =
        e2e::run({e2e::plotter_sim_bin, "--link", dir.file("serial/by-id/usb-plotter"), "--svg", "sim.svg"},
                 dir.path());
    EXPECT_EQ(f.exit_code, 2);
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.err, "plotter-sim: --link " + dir.file("serial/by-id/usb-plotter") + ": no folder " +
                         dir.file("serial/by-id") + "\n");
}

}  // namespace
