#include "host/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

// How long close() lets queued bytes (the exit or stop frame) leave before
// it lets go of the device.
constexpr int drain_limit_ms = 1000;
constexpr int drain_step_ms = 2;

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

bool device_vanished(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

std::string failure(const std::string& what, const std::string& path) {
    return what + " serial device " + path + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<SerialDevice> SerialDevice::open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = failure("cannot open", path);
        return nullptr;
    }
    termios t{};
    if (!::isatty(fd) || ::tcgetattr(fd, &t) != 0) {
        error = path + " is not a serial device";
        ::close(fd);
        return nullptr;
    }
    // Exclusive, so that no other program writes into our frames.
    if (::ioctl(fd, TIOCEXCL) != 0) {
        error = failure("cannot claim", path);
        ::close(fd);
        return nullptr;
    }
    make_raw(t);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        error = failure("cannot set up", path);
        ::close(fd);
        return nullptr;
    }
    // Whatever arrived before we opened is not an answer to our frames.
    ::tcflush(fd, TCIFLUSH);
    return std::unique_ptr<SerialDevice>(new SerialDevice(fd, path));
}

SerialDevice::~SerialDevice() { close(); }

void SerialDevice::configure(const pc::LineSettings& s) {
    if (fd_ < 0 || applied_ == s) return;
    termios t{};
    if (::tcgetattr(fd_, &t) == 0) {
        if (speed_t speed = speed_of(s.baud); speed != B0) {
            cfsetispeed(&t, speed);
            cfsetospeed(&t, speed);
        }
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
        t.c_cflag |= size_of(s.data_bits) | parity_of(s.parity) | (s.stop_bits == 2 ? CSTOPB : 0);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    if (!applied_ || applied_->break_on != s.break_on) ::ioctl(fd_, s.break_on ? TIOCSBRK : TIOCCBRK);
    set_modem_lines(s.dtr, s.rts);
    applied_ = s;
}

// Best effort: pseudo-terminals and some adapters have no modem lines.
void SerialDevice::set_modem_lines(bool dtr, bool rts) {
    int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    if (on) ::ioctl(fd_, TIOCMBIS, &on);
    if (off) ::ioctl(fd_, TIOCMBIC, &off);
}

bool SerialDevice::rx_ready() {
    if (count_ == 0) fill();
    return count_ > 0;
}

std::uint8_t SerialDevice::rx() {
    if (!rx_ready()) return 0;
    --count_;
    return buffer_[head_++];
}

void SerialDevice::fill() {
    if (fd_ < 0) return;
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
        head_ = 0;
        count_ = static_cast<std::size_t>(n);
    } else {
        check_io_error(n);
    }
}

bool SerialDevice::tx_ready() { return fd_ >= 0 && flush_pending(); }

void SerialDevice::tx(std::uint8_t byte) {
    if (fd_ < 0) return;
    if (pending_) return;  // the holding register is full: the byte is lost
    const ssize_t n = ::write(fd_, &byte, 1);
    if (n != 1 && !check_io_error(n)) pending_ = byte;
}

// Hands the held byte to the kernel; true when nothing is held any more.
bool SerialDevice::flush_pending() {
    if (!pending_) return true;
    const ssize_t n = ::write(fd_, &*pending_, 1);
    if (n == 1) {
        pending_.reset();
        return true;
    }
    check_io_error(n);
    return false;
}

// Looks at a failed read or write (result 0 or below): a hang-up or a
// vanished device marks the line gone. Returns true when it did.
bool SerialDevice::check_io_error(long result) {
    if (result == 0 || (result < 0 && device_vanished(errno))) {
        mark_gone();
        return true;
    }
    return false;
}

void SerialDevice::mark_gone() {
    if (gone_) return;
    gone_ = true;
    pending_.reset();
    ::close(fd_);
    fd_ = -1;
    if (on_gone) on_gone();
}

void SerialDevice::close() {
    if (fd_ < 0) return;
    for (int waited = 0; waited < drain_limit_ms && !gone_; waited += drain_step_ms) {
        int queued = 0;
        if (flush_pending() && (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0)) break;
        ::poll(nullptr, 0, drain_step_ms);
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace host
