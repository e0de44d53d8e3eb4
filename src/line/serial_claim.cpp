#include "line/serial_claim.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "line/device_advice.h"
#include "line/line_refusal.h"
#include "line/serial_lock.h"
#include "process/signals.h"

namespace host {

namespace {

speed_t speed_of(unsigned baud) {
    switch (baud) {
        case 50:
            return B50;
        case 75:
            return B75;
        case 110:
            return B110;
        case 134:
            return B134;
        case 150:
            return B150;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B0;  // no such rate: the speed stays as it is
    }
}

tcflag_t size_of(int data_bits) {
    switch (data_bits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

tcflag_t parity_of(char parity) {
    switch (parity) {
        case 'O':
            return PARENB | PARODD;
        case 'E':
            return PARENB;
        case 'M':
            return PARENB | CMSPAR | PARODD;
        case 'S':
            return PARENB | CMSPAR;
        default:
            return 0;
    }
}

// Raw bytes both ways, no echo, no flow control, modem lines not watched.
void make_raw(termios& t) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

std::string failure(const std::string& what, const std::string& path) {
    return what + " serial device " + path + ": " + std::strerror(errno);
}

// What the crash path gives back, kept where a signal handler can reach it
// without allocating: the open line (one at a time) and its settings as
// found. The lock files see to themselves (UucpLocks).
struct CrashRestore {
    volatile std::sig_atomic_t armed = 0;
    int fd = -1;
    pid_t owner = 0;
    termios found{};
};
CrashRestore crash;

// A dry run's child shares the descriptor but not the line: only the
// process that opened the device gives it back.
void restore_line_after_crash(void*) {
    if (!crash.armed || crash.owner != ::getpid()) return;
    give_line_back(crash.fd, crash.found);
}

}  // namespace

void set_line_settings(termios& t, const pc::LineSettings& s) {
    if (speed_t speed = speed_of(s.baud); speed != B0) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
    }
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= size_of(s.data_bits) | parity_of(s.parity) | (s.stop_bits == 2 ? CSTOPB : 0);
}

void give_line_back(int fd, const termios& found) {
    ::ioctl(fd, TIOCNXCL);
    ::tcsetattr(fd, TCSANOW, &found);
}

void arm_line_restore(int fd, const termios& found) {
    crash.armed = 0;
    crash.fd = fd;
    crash.owner = ::getpid();
    crash.found = found;
    crash.armed = 1;
    install_crash_handlers(restore_line_after_crash, nullptr);
}

void disarm_line_restore(int fd) {
    if (crash.fd == fd) crash.armed = 0;
}

// Claims the open device: settings as found, the advisory lock, TIOCEXCL
// (so that no other program opens it at all, root excepted), raw mode.
// Returns "" when it holds, else why not; `found` is set either way.
std::string claim_line(int fd, const std::string& path, termios& found) {
    if (!::isatty(fd) || ::tcgetattr(fd, &found) != 0) return path + " is not a serial device";
    if (std::string busy = take_device_lock(fd, path); !busy.empty()) return busy;
    if (::ioctl(fd, TIOCEXCL) != 0) return failure("cannot claim", path);
    termios raw = found;
    make_raw(raw);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        std::string error = failure("cannot set up", path);
        give_line_back(fd, found);
        return error;
    }
    return {};
}

// Opens the device the path leads to, once it is sure to be one that may be
// a plotter line: the check looks at the device opened as well as at the
// path, so that a link changed in between makes no difference.
int open_checked_line(const std::string& real, const std::string& path, std::string& error) {
    const int fd = ::open(real.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = cannot_open_device(path);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0) error = why_not_a_plotter_line(st, path);
    if (error.empty()) return fd;
    ::close(fd);
    return -1;
}

}  // namespace host
