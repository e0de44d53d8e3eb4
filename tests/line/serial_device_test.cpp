// The termios serial line, against a pseudo-terminal whose master side
// stands for the plotter: raw bytes both ways, the line settings the UART
// asks for, the transmitter's timing, a peer that goes away, what cannot be
// a plotter line, other programs' claims, and the device given back as it
// was found.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "line/serial_device.h"
#include "line/serial_lock.h"
#include "pc/virtual_clock.h"

namespace {

// A pseudo-terminal's master; its slave's path. -1 on failure.
//
// Tests run side by side: a terminal number freed a moment ago may still be
// named by the lock file of a test process that has not yet seen its own
// terminal go, and would refuse this one. Such a number is passed over (kept
// open meanwhile, so the next pair gets another).
int open_master(std::string& slave) {
    std::vector<int> passed_over;
    int master = -1;
    for (int attempt = 0; attempt < 8 && master < 0; ++attempt) {
        const int fd = posix_openpt(O_RDWR | O_NOCTTY);
        if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0) break;
        slave = ptsname(fd);
        const std::string folder = host::uucp_lock_folder();
        const std::string lock = folder.empty() ? "" : host::uucp_lock_file(folder, slave);
        if (!lock.empty() && access(lock.c_str(), F_OK) == 0) {
            passed_over.push_back(fd);
        } else {
            master = fd;
        }
    }
    for (const int fd : passed_over) close(fd);
    return master;
}

// A virtual clock whose reading has run ahead of the time outside.
struct AheadClock : pc::VirtualClock {
    std::uint64_t ahead = 0;
    std::uint64_t ahead_us() override { return ahead; }
};

class SerialDeviceOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        master = open_master(path);
        ASSERT_GE(master, 0);
        std::string error;
        device = host::SerialDevice::open(path, clock, error);
        ASSERT_TRUE(device) << error;
        device->on_gone = [this] { ++gone_calls; };
    }
    void TearDown() override {
        device.reset();
        if (master >= 0) close(master);
    }

    // What the peer has received, waiting up to a second for `count` bytes.
    std::string peer_reads(std::size_t count) {
        std::string got;
        while (got.size() < count) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) break;
            char buffer[64];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Polls as the machine's idle wait does, telling the device what it found.
    bool wait_rx() {
        for (int i = 0; i < 100; ++i) {
            if (device->rx_ready()) return true;
            pollfd p{device->poll_fd(), POLLIN, 0};
            device->input_polled(poll(&p, 1, 10) > 0);
        }
        return false;
    }

    int master = -1;
    std::string path;
    AheadClock clock;  // not ahead unless a test says so
    std::unique_ptr<host::SerialDevice> device;
    int gone_calls = 0;
};

// Carriage returns, XON/XOFF, Ctrl-C and 0xFF are data, not line discipline.
TEST_F(SerialDeviceOnPty, BytesPassUnchangedBothWays) {
    const std::string bytes = {'\x41', '\x0D', '\x0A', '\x11', '\x13', '\x03', '\x7F', '\xFF', '\x00'};
    for (char c : bytes) {
        ASSERT_TRUE(device->tx_ready());
        device->tx(static_cast<std::uint8_t>(c));
    }
    EXPECT_EQ(peer_reads(bytes.size()), bytes);

    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    std::string got;
    while (got.size() < bytes.size() && wait_rx()) got += static_cast<char>(device->rx());
    EXPECT_EQ(got, bytes);
    EXPECT_FALSE(device->rx_ready());
}

// A byte that came before the line was opened (the answer to a frame of a
// run that was killed) is no answer to a frame of ours: the open drops it,
// and what comes after it is read.
TEST_F(SerialDeviceOnPty, AByteFromBeforeTheOpenIsNoAnswer) {
    device.reset();
    const int held_open = ::open(path.c_str(), O_RDWR | O_NOCTTY);  // the slave stays, and its queue
    ASSERT_GE(held_open, 0);
    ASSERT_EQ(write(master, "\x06", 1), 1);
    std::string error;
    device = host::SerialDevice::open(path, clock, error);
    ASSERT_TRUE(device) << error;
    ASSERT_EQ(write(master, "x", 1), 1);
    ASSERT_TRUE(wait_rx());
    EXPECT_EQ(device->rx(), 'x');
    ::close(held_open);
}

TEST_F(SerialDeviceOnPty, TakesTheUartsLineSettings) {
    pc::LineSettings s;
    s.baud = 9600;
    s.data_bits = 8;
    s.parity = 'N';
    s.stop_bits = 1;
    device->configure(s);
    termios t{};
    ASSERT_EQ(tcgetattr(device->poll_fd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);

    // While the divisor is being written the UART has no baud rate; the
    // device keeps the speed it has. (A pty keeps 8 bits, no parity.)
    s.baud = 0;
    device->configure(s);
    ASSERT_EQ(tcgetattr(device->poll_fd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    s.baud = 19200;
    s.stop_bits = 2;
    device->configure(s);
    ASSERT_EQ(tcgetattr(device->poll_fd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST_F(SerialDeviceOnPty, PeerGoingAwayMarksTheLineGoneOnce) {
    close(master);
    master = -1;
    EXPECT_FALSE(device->rx_ready());
    EXPECT_TRUE(device->gone());
    EXPECT_EQ(device->poll_fd(), -1);
    EXPECT_FALSE(device->tx_ready());
    EXPECT_FALSE(device->rx_ready());
    EXPECT_EQ(gone_calls, 1);
    device->close();
}

// The UART's holding register takes a byte while the one before it is on
// the wire; the line is ready again when that one has gone out.
TEST_F(SerialDeviceOnPty, TransmitterEmptiesAtTheLinesRate) {
    pc::LineSettings s;
    s.baud = 9600;
    s.data_bits = 8;
    device->configure(s);
    const std::uint64_t byte_time = 1042;  // 10 bits at 9600 baud, rounded up
    ASSERT_TRUE(device->tx_ready());
    device->tx('A');
    ASSERT_TRUE(device->tx_ready());  // 'A' is in the shift register
    device->tx('Z');
    EXPECT_FALSE(device->tx_ready());
    EXPECT_EQ(device->next_event_us(), byte_time);
    clock.advance_us(byte_time - 1);
    EXPECT_FALSE(device->tx_ready());
    clock.advance_us(1);
    EXPECT_TRUE(device->tx_ready());
    EXPECT_EQ(device->next_event_us(), pc::no_event);
    EXPECT_EQ(peer_reads(2), "AZ");
}

// Written later than their time on the wire (the machine did not look at
// the line meanwhile), the bytes are that late, and the pause after them
// starts that much later.
TEST_F(SerialDeviceOnPty, BytesWrittenLatePutTheWireBehind) {
    pc::LineSettings s;
    s.baud = 9600;
    s.data_bits = 8;
    device->configure(s);
    device->tx('A');  // an idle line: written at once
    device->tx('Z');  // due once 'A' is out, at 1042 us
    clock.advance_us(3000);
    device->send_held();
    EXPECT_EQ(device->settled_us(), 3000u - 1042u);  // 'Z' was taken at 0
    EXPECT_EQ(peer_reads(2), "AZ");
}

// Once a poll has found the line quiet, a look at it asks the kernel
// nothing until a poll says it has something: a byte, or a hang-up, which
// marks the line gone as before.
TEST_F(SerialDeviceOnPty, AQuietLineIsReadWhenAPollSaysSo) {
    device->input_polled(false);
    const auto quiet_from = std::chrono::steady_clock::now();
    ASSERT_EQ(write(master, "x", 1), 1);
    pollfd p{device->poll_fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    // What a poll found stands for a while only (a stalled test machine
    // may outlast it).
    if (std::chrono::steady_clock::now() - quiet_from < std::chrono::milliseconds(40)) {
        EXPECT_FALSE(device->rx_ready());
    }
    device->input_polled(true);
    ASSERT_TRUE(device->rx_ready());
    EXPECT_EQ(device->rx(), 'x');

    device->input_polled(false);
    close(master);
    master = -1;
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    device->input_polled(true);
    EXPECT_FALSE(device->rx_ready());
    EXPECT_TRUE(device->gone());
    EXPECT_EQ(gone_calls, 1);
}

// At 9600 baud, with the machine's time 10 ms ahead of the wire.
class SerialDeviceRunningAhead : public SerialDeviceOnPty {
protected:
    void SetUp() override {
        SerialDeviceOnPty::SetUp();
        pc::LineSettings s;
        s.baud = 9600;
        s.data_bits = 8;
        device->configure(s);
        clock.advance_us(100'000);
        clock.ahead = 10'000;
    }
    // The program's next byte, once the transmitter takes it (the machine
    // running ahead to then).
    void send(char c) {
        wait_for_transmitter();
        device->tx(static_cast<std::uint8_t>(c));
    }
    void wait_for_transmitter() {
        if (!device->tx_ready()) clock.run_ahead_to(device->next_event_us());
        ASSERT_TRUE(device->tx_ready());
    }
};

// While the machine's time runs ahead of the wire, the bytes the program
// hands over wait for their time on the wire, or for the machine to wait,
// and then go together; written before their time, they leave the timing
// as it was.
TEST_F(SerialDeviceRunningAhead, HoldsBytesWhileTheMachineRunsAhead) {
    std::size_t handed_on = 0;
    device->on_handed_on = [&](std::size_t count) { handed_on += count; };
    const std::string bytes = "AZ4(P";
    for (char c : bytes) send(c);
    pollfd p{master, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 50), 0) << "written before their time or the machine's wait";
    EXPECT_EQ(device->bytes_held(), bytes.size());
    EXPECT_EQ(handed_on, 0u);
    device->send_held();
    EXPECT_EQ(device->bytes_held(), 0u);
    EXPECT_EQ(handed_on, bytes.size());
    EXPECT_EQ(peer_reads(bytes.size()), bytes);
    EXPECT_EQ(device->settled_us(), clock.now());  // the last byte was taken now, and in time
}

// The program reads the status, then writes. Held bytes that go out late
// in between (the machine was busy) move the wire's timing on, but the
// holding register that said it was empty stays so: the byte written next
// is taken, not lost.
TEST_F(SerialDeviceRunningAhead, AReadyTransmitterTakesTheNextByteHowEverLateTheHeldOnesGo) {
    const std::string bytes = "AZ4";
    send(bytes[0]);
    send(bytes[1]);
    wait_for_transmitter();
    ASSERT_GT(device->bytes_held(), 0u);
    // The machine stalls 20 ms before the write; the held bytes go late.
    clock.ahead = 0;
    clock.advance_us(20'000);
    device->next_event_us();
    EXPECT_EQ(device->bytes_held(), 0u);
    ASSERT_TRUE(device->tx_ready());
    device->tx(static_cast<std::uint8_t>(bytes[2]));
    device->send_held();
    EXPECT_EQ(peer_reads(bytes.size()), bytes);
}

// What open() says for a path that cannot be the plotter's line; nothing is
// opened or written there.
struct Refusal {
    const char* name;
    std::string path;
    std::string message;  // after "serial device PATH"
};

std::string link_to(const std::string& target, const std::string& name) {
    const std::string link = testing::TempDir() + name + "-" + std::to_string(getpid());
    unlink(link.c_str());
    return symlink(target.c_str(), link.c_str()) == 0 ? link : "";
}

TEST(SerialDevice, RefusesWhatCannotBeAPlotterLine) {
    const std::string file = testing::TempDir() + "not-a-tty";
    std::ofstream(file) << "x";
    const std::string own = " is the terminal this program runs in, not a line to the plotter";
    const std::string ptmx =
        " makes a new pseudo-terminal with nothing at its far end; give the far end's device (the /dev/pts/N "
        "that plotter-sim prints)";
    const Refusal cases[] = {
        {"missing", "/nonexistent/ttyS9",
         ": No such file or directory (--list-ports shows this machine's serial ports)"},
        {"own terminal", "/dev/tty", own},
        {"own terminal by a link", link_to("/dev/tty", "tty-link"), own},
        {"console", "/dev/console", " is the system console, not a line to the plotter"},
        {"virtual console", "/dev/tty0", " is a virtual console, not a line to the plotter"},
        {"multiplexer", "/dev/ptmx", ptmx},
        {"multiplexer of devpts", "/dev/pts/ptmx", ptmx},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message[0] == ' ' && access(c.path.c_str(), F_OK) != 0) continue;  // not on this machine
        std::string error;
        pc::VirtualClock clock;
        EXPECT_FALSE(host::SerialDevice::open(c.path, clock, error));
        const std::string prefix = c.message[0] == ':' ? "cannot open serial device " : "serial device ";
        EXPECT_EQ(error, prefix + c.path + c.message);
    }
    std::string error;
    pc::VirtualClock clock;
    EXPECT_FALSE(host::SerialDevice::open(file, clock, error));
    EXPECT_EQ(error, file + " is not a serial device");
    std::remove(file.c_str());
}

// Runs `set_up` in a child process, then opens `path` there: what open() said.
std::string open_in_child(const std::function<void()>& set_up, const std::string& path) {
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        set_up();
        std::string error;
        pc::VirtualClock clock;
        const bool opened = host::SerialDevice::open(path, clock, error) != nullptr;
        const std::string said = opened ? "opened" : error;
        [[maybe_unused]] ssize_t n = write(report[1], said.data(), said.size());
        _exit(0);
    }
    close(report[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    waitpid(pid, nullptr, 0);
    return said;
}

// The program's own terminal by any name: a standard stream on it, or the
// session's controlling terminal with every stream redirected.
TEST(SerialDevice, RefusesTheProgramsOwnTerminal) {
    std::string slave;
    const int master = open_master(slave);
    ASSERT_GE(master, 0);
    const std::string own =
        "serial device " + slave + " is the terminal this program runs in, not a line to the plotter";
    const std::function<void()> set_ups[] = {
        [&] { dup2(open(slave.c_str(), O_RDWR | O_NOCTTY), STDIN_FILENO); },
        [&] { dup2(open(slave.c_str(), O_RDWR | O_NOCTTY), STDERR_FILENO); },
        [&] {
            setsid();
            const int tty = open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
            ioctl(tty, TIOCSCTTY, 0);
            const int null = open("/dev/null", O_RDWR);
            for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
            close(tty);
        },
    };
    for (const auto& set_up : set_ups) EXPECT_EQ(open_in_child(set_up, slave), own);
    EXPECT_EQ(open_in_child([] {}, slave), "opened");
    close(master);
}

// The device's settings and flags as another program would find them.
struct Found {
    termios modes{};
    int exclusive = -1;
};

Found found_on(const std::string& slave) {
    Found f;
    const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return f;
    tcgetattr(fd, &f.modes);
    ioctl(fd, TIOCGEXCL, &f.exclusive);
    close(fd);
    return f;
}

void expect_as_found(const Found& before, const Found& after) {
    EXPECT_EQ(after.exclusive, 0);
    EXPECT_EQ(after.modes.c_iflag, before.modes.c_iflag);
    EXPECT_EQ(after.modes.c_oflag, before.modes.c_oflag);
    EXPECT_EQ(after.modes.c_cflag, before.modes.c_cflag);
    EXPECT_EQ(after.modes.c_lflag, before.modes.c_lflag);
    EXPECT_EQ(std::memcmp(after.modes.c_cc, before.modes.c_cc, sizeof before.modes.c_cc), 0);
    EXPECT_EQ(cfgetospeed(&after.modes), cfgetospeed(&before.modes));
}

std::string lock_file_for(const std::string& slave) {
    const std::string folder = host::uucp_lock_folder();
    return folder.empty() ? "" : host::uucp_lock_file(folder, slave);
}

// Opens the device at 19200 baud, checks that it is claimed, and lets go of it.
void open_then_close(const std::string& slave) {
    std::string error;
    pc::VirtualClock clock;
    auto device = host::SerialDevice::open(slave, clock, error);
    ASSERT_TRUE(device) << error;
    pc::LineSettings s;
    s.baud = 19200;
    s.data_bits = 8;
    device->configure(s);
    int exclusive = 0;
    ASSERT_EQ(ioctl(device->poll_fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    device->close();
}

// The same in a child that crashes while it holds the device.
void open_then_crash(const std::string& slave) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::string error;
        pc::VirtualClock clock;
        auto device = host::SerialDevice::open(slave, clock, error);
        if (!device) _exit(1);
        pc::LineSettings s;
        s.baud = 19200;
        s.data_bits = 8;
        device->configure(s);
        abort();
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
}

// However the program lets go of the line, by close or by a crash, the
// device is as it was found, no lock of ours is left, and it opens again.
TEST(SerialDevice, IsGivenBackAsFound) {
    const std::pair<const char*, void (*)(const std::string&)> endings[] = {
        {"close", open_then_close},
        {"crash", open_then_crash},
    };
    for (const auto& [name, ending] : endings) {
        SCOPED_TRACE(name);
        std::string slave;
        const int master = open_master(slave);
        ASSERT_GE(master, 0);
        const Found before = found_on(slave);
        ASSERT_EQ(before.exclusive, 0);
        ending(slave);
        expect_as_found(before, found_on(slave));
        if (const std::string lock = lock_file_for(slave); !lock.empty()) {
            EXPECT_NE(access(lock.c_str(), F_OK), 0);
        }
        std::string error;
        pc::VirtualClock clock;
        EXPECT_TRUE(host::SerialDevice::open(slave, clock, error)) << error;
        close(master);
    }
}

// Another program's advisory lock on the device refuses it, whoever we are.
TEST(SerialDevice, RefusesADeviceAnotherProgramHasLocked) {
    std::string slave;
    const int master = open_master(slave);
    ASSERT_GE(master, 0);
    const int other = open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    std::string error;
    pc::VirtualClock clock;
    EXPECT_FALSE(host::SerialDevice::open(slave, clock, error));
    EXPECT_EQ(error, "serial device " + slave + " is in use by another program");
    close(other);
    EXPECT_TRUE(host::SerialDevice::open(slave, clock, error)) << error;
    close(master);
}

// A process that sleeps until it is killed, and one that has ended.
pid_t living_process() {
    const pid_t pid = fork();
    if (pid == 0) {
        pause();
        _exit(0);
    }
    return pid;
}

pid_t ended_process() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string pid_text(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

// A pseudo-terminal whose number no lock file names: a program of another
// test may hold the lock of a number it had before (a device gone that it
// waits for), and this test writes and removes lock files of its own. The
// numbers passed over stay taken until the one found is opened.
int open_unlocked_master(std::string& slave) {
    std::vector<int> passed_over;
    int master = -1;
    for (int tries = 0; tries < 64; ++tries) {
        master = open_master(slave);
        if (master < 0 || access(lock_file_for(slave).c_str(), F_OK) != 0) break;
        passed_over.push_back(master);
        master = -1;
    }
    for (int fd : passed_over) close(fd);
    return master;
}

// The lock file the serial tools share: a living holder refuses the device
// by its PID, a stale one is replaced, and ours goes at close. The lock is
// named after the device a link leads to.
TEST(SerialDevice, KeepsTheLockFileTheSerialToolsShare) {
    if (host::uucp_lock_folder().empty()) GTEST_SKIP() << "no lock folder that we may write";
    // Killed however the test ends: left running, it would keep the test's
    // output open and its runner waiting.
    struct Living {
        pid_t pid = living_process();
        ~Living() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } holder;
    const pid_t living = holder.pid;
    struct Case {
        const char* name;
        std::string held_by;  // what the lock file says before we open; "" for none
        std::string refusal;  // after "serial device PATH", or "" when it opens
        bool by_link;
    };
    const Case cases[] = {
        {"no lock", "", "", false},
        {"no lock, by a link", "", "", true},
        {"held", pid_text(living), " is in use by process " + std::to_string(living) + " (lock file LOCK)",
         false},
        {"held, by a link", pid_text(living),
         " is in use by process " + std::to_string(living) + " (lock file LOCK)", true},
        {"stale", pid_text(ended_process()), "", false},
        {"names no process", "garbage\n",
         " is locked by LOCK, which names no process; remove it if no program uses the device", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string slave;
        const int master = open_unlocked_master(slave);
        ASSERT_GE(master, 0);
        const std::string lock = lock_file_for(slave);
        if (!c.held_by.empty()) std::ofstream(lock) << c.held_by;
        const std::string path = c.by_link ? link_to(slave, "serial-link") : slave;
        std::string error;
        pc::VirtualClock clock;
        auto device = host::SerialDevice::open(path, clock, error);
        if (c.refusal.empty()) {
            ASSERT_TRUE(device) << error;
            EXPECT_EQ(read_file(lock), pid_text(getpid()));
            device.reset();
            EXPECT_NE(access(lock.c_str(), F_OK), 0);
        } else {
            std::string refusal = c.refusal;
            refusal.replace(refusal.find("LOCK"), 4, lock);
            EXPECT_FALSE(device);
            EXPECT_EQ(error, "serial device " + path + refusal);
            EXPECT_EQ(read_file(lock), c.held_by);  // someone else's lock is left alone
        }
        unlink(lock.c_str());
        close(master);
    }
}

}  // namespace

namespace {

// A pseudo-terminal pair standing for a USB adapter: its slave reached by a
// by-id style link that follows it when it is plugged in again on a new
// number. `peer_slave` is a descriptor of the test's own on the slave,
// opened before the program claims it, through which the test can stop
// the line's output as a stalled adapter would.
struct Adapter {
    int master = -1;
    int peer_slave = -1;
    std::string slave;

    bool plug_in() {
        master = open_master(slave);
        if (master < 0) return false;
        peer_slave = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return peer_slave >= 0;
    }
    void pull_out() {
        if (peer_slave >= 0) close(peer_slave);
        if (master >= 0) close(master);
        master = peer_slave = -1;
    }
    ~Adapter() { pull_out(); }
};

class VanishingDevice : public ::testing::Test {
public:
    void SetUp() override {
        link = testing::TempDir() + "usb-plotter-" + std::to_string(getpid());
        unlink(link.c_str());
        ASSERT_TRUE(first.plug_in());
        ASSERT_EQ(symlink(first.slave.c_str(), link.c_str()), 0);
        std::string error;
        device = host::SerialDevice::open(link, clock, error);
        ASSERT_TRUE(device) << error;
        device->on_gone = [this] { ++gone_calls; };
        pc::LineSettings s;
        s.baud = 9600;
        s.data_bits = 8;
        s.dtr = true;
        device->configure(s);
    }
    void TearDown() override {
        device.reset();
        unlink(link.c_str());
    }

    // The link made to lead to `adapter` now, as udev does on a new plug.
    void relink(const Adapter& adapter) {
        unlink(link.c_str());
        ASSERT_EQ(symlink(adapter.slave.c_str(), link.c_str()), 0);
    }
    // As the program sends, a byte when the line is ready; what the line
    // holds back goes out as the machine would let it before it waits.
    void send(const std::string& bytes) {
        for (char c : bytes) {
            if (!device->tx_ready()) clock.advance_us(2000);
            device->tx(static_cast<std::uint8_t>(c));
        }
        device->send_held();
    }
    // What `fd` has to read within a second, up to `count` bytes.
    static std::string read_some(int fd, std::size_t count) {
        std::string got;
        char buffer[64];
        while (got.size() < count) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) break;
            const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    std::string link;
    Adapter first;
    pc::VirtualClock clock;
    std::unique_ptr<host::SerialDevice> device;
    int gone_calls = 0;
};

// Pulled, the line is gone (and says so once); while nothing is at the path,
// or something another program holds, it stays gone; plugged in again on a
// new number it is back on the same path, claimed and set up as before, and
// the bytes go to the new device.
TEST_F(VanishingDevice, GoesAndComesBackOnTheSamePath) {
    EXPECT_EQ(device->presence(), host::Presence::present);
    Adapter second;  // plugged in while the first still holds its number, so it gets another
    ASSERT_TRUE(second.plug_in());
    first.pull_out();
    EXPECT_FALSE(device->rx_ready());
    EXPECT_EQ(device->presence(), host::Presence::gone);
    EXPECT_FALSE(device->tx_ready());
    EXPECT_EQ(gone_calls, 1);

    unlink(link.c_str());
    std::string error;
    EXPECT_FALSE(device->reopen(error));
    EXPECT_EQ(error, "cannot open serial device " + link +
                         ": No such file or directory (--list-ports shows this machine's serial ports)");

    ASSERT_NE(second.slave, first.slave);
    relink(second);
    ASSERT_EQ(flock(second.peer_slave, LOCK_EX), 0);
    EXPECT_FALSE(device->reopen(error));
    EXPECT_EQ(error, "serial device " + link + " is in use by another program");
    EXPECT_EQ(device->presence(), host::Presence::gone);
    ASSERT_EQ(flock(second.peer_slave, LOCK_UN), 0);

    ASSERT_TRUE(device->reopen(error)) << error;
    EXPECT_EQ(device->presence(), host::Presence::back);
    EXPECT_EQ(device->name(), link);
    EXPECT_EQ(device->node_path(), second.slave);
    termios t{};
    ASSERT_EQ(tcgetattr(device->poll_fd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    int exclusive = 0;
    ASSERT_EQ(ioctl(device->poll_fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    if (const std::string lock = lock_file_for(second.slave); !lock.empty()) {
        EXPECT_EQ(read_file(lock), pid_text(getpid()));
        // Our lock on the old number is given up. The number itself may
        // already be another test's new pseudo-terminal, with its own lock.
        if (const std::string old = lock_file_for(first.slave); access(old.c_str(), F_OK) == 0) {
            EXPECT_NE(read_file(old), pid_text(getpid()));
        }
    }
    send("AZ");
    EXPECT_EQ(read_some(second.master, 2), "AZ");
    device->take_up();
    EXPECT_EQ(device->presence(), host::Presence::present);

    second.pull_out();
    send("A");
    EXPECT_EQ(device->presence(), host::Presence::gone);
    EXPECT_EQ(gone_calls, 2);
}

// What the device knew of the bytes it was given when it went: a frame the
// kernel took whole had left; a byte written into the hang-up, or held back
// while the line was stopped, never did, and whoever hears the line is told.
TEST_F(VanishingDevice, TellsWhetherEveryByteHadLeft) {
    struct Case {
        const char* name;
        std::function<void(VanishingDevice&)> act;
        std::size_t unsent;
    };
    const Case cases[] = {
        {"whole frame, then a hang-up while waiting for the answer",
         [](VanishingDevice& t) {
             t.send("AZ4(P0000000AB");
             t.first.pull_out();
             EXPECT_FALSE(t.device->rx_ready());
         },
         0},
        {"a byte written into the hang-up",
         [](VanishingDevice& t) {
             t.send("AZ4");
             t.first.pull_out();
             t.send("(");
         },
         1},
        {"a byte held back by a stopped line",
         [](VanishingDevice& t) {
             ASSERT_EQ(tcflow(t.first.peer_slave, TCOOFF), 0);
             for (int i = 0; i < 5000 && t.device->tx_ready(); ++i) t.send("A");
             EXPECT_FALSE(t.device->tx_ready());
             t.first.pull_out();
             EXPECT_FALSE(t.device->tx_ready());
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.reset();
        first.pull_out();
        unlink(link.c_str());
        SetUp();
        bool held_lost = false;
        device->on_held_lost = [&] { held_lost = true; };
        c.act(*this);
        ASSERT_EQ(device->presence(), host::Presence::gone);
        EXPECT_EQ(device->departure().unsent, c.unsent);
        EXPECT_EQ(device->departure().all_left(), c.unsent == 0);
        EXPECT_EQ(held_lost, c.unsent > 0);
    }
}

// A device whose node goes, or whose path now leads to another device, is
// gone even before any read or write fails.
TEST_F(VanishingDevice, IsGoneWhenItsNodeIsNoLongerAtThePath) {
    Adapter other;
    ASSERT_TRUE(other.plug_in());
    relink(other);
    device->check_node();
    EXPECT_EQ(device->presence(), host::Presence::gone);
    EXPECT_EQ(gone_calls, 1);
}

// The answer the device took with it, put in front of the program once it
// is back, ahead of anything the new device sends.
TEST_F(VanishingDevice, AnswerTakenAsReceivedComesFirst) {
    first.pull_out();
    EXPECT_FALSE(device->rx_ready());
    Adapter second;
    ASSERT_TRUE(second.plug_in());
    relink(second);
    std::string error;
    ASSERT_TRUE(device->reopen(error)) << error;
    device->take_as_received(0x06);
    ASSERT_EQ(write(second.master, "\x15", 1), 1);
    ASSERT_TRUE(device->rx_ready());
    EXPECT_EQ(device->rx(), 0x06);
    for (int i = 0; i < 100 && !device->rx_ready(); ++i) {
        pollfd p{device->poll_fd(), POLLIN, 0};
        device->input_polled(poll(&p, 1, 10) > 0);
    }
    EXPECT_EQ(device->rx(), 0x15);
    EXPECT_FALSE(device->rx_ready());
}

}  // namespace

namespace {

// A pseudo-terminal named by its number is never opened again: once its
// peer has gone, the number is the next new terminal's.
TEST(SerialDevice, APseudoTerminalByItsNumberDoesNotComeBack) {
    std::string slave;
    int master = open_master(slave);
    ASSERT_GE(master, 0);
    std::string error;
    pc::VirtualClock clock;
    auto device = host::SerialDevice::open(slave, clock, error);
    ASSERT_TRUE(device) << error;
    EXPECT_FALSE(device->comes_back());
    close(master);
    EXPECT_FALSE(device->rx_ready());
    ASSERT_TRUE(device->gone());
    std::string again;
    master = open_master(again);  // the kernel hands out the lowest free number: the same one
    ASSERT_GE(master, 0);
    EXPECT_FALSE(device->reopen(error));
    EXPECT_EQ(error, host::not_coming_back_text(slave));
    EXPECT_TRUE(device->gone());
    close(master);
}

}  // namespace
