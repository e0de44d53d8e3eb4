#include "line/serial_device.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "line/device_advice.h"
#include "line/line_refusal.h"
#include "line/serial_lock.h"
#include "line/sim_line.h"
#include "process/monotonic_time.h"
#include "process/timing.h"

namespace host {

namespace {

// Bytes the kernel may hold beyond those the timing has still on the wire:
// the one in the shift register (a USB adapter counts the bytes it has in
// flight).
constexpr std::uint64_t queued_while_shifting = 1;

bool device_vanished(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

}  // namespace

std::unique_ptr<SerialDevice> SerialDevice::open(const std::string& path, pc::Clock& clock,
                                                 std::string& error) {
    std::unique_ptr<SerialDevice> device(new SerialDevice(path, clock));
    error = device->claim_path();
    if (!error.empty()) return nullptr;
    return device;
}

SerialDevice::SerialDevice(std::string path, pc::Clock& clock) : path_(std::move(path)), clock_(clock) {}

std::string SerialDevice::claim_path() {
    // The lock file names the device itself, not a link to it (such as
    // /dev/serial/by-id/...), so that every name of it meets the same lock.
    char real[PATH_MAX];
    struct stat st {};
    if (::realpath(path_.c_str(), real) == nullptr || ::stat(real, &st) != 0)
        return cannot_open_device(path_);
    std::string error =
        S_ISCHR(st.st_mode) ? why_not_a_plotter_line(st, path_) : path_ + " is not a serial device";
    if (!error.empty()) return error;
    // A device back under the name it went with finds its lock still ours.
    std::string lock_file;
    if (const std::string folder = uucp_lock_folder(); !folder.empty())
        lock_file = uucp_lock_file(folder, real);
    const bool held_before = locks_.holds(lock_file);
    if (!lock_file.empty()) error = locks_.take(lock_file, path_);
    if (!error.empty()) return error;
    const int fd = open_checked_line(real, path_, error);
    termios found{};
    if (fd >= 0) error = claim_line(fd, path_, found);
    if (!error.empty()) {
        if (fd >= 0) ::close(fd);
        if (!held_before) locks_.give_back(lock_file);
        return error;
    }
    // Whatever arrived before we opened is not an answer to our frames.
    ::tcflush(fd, TCIFLUSH);
    arm_line_restore(fd, found);
    // Back under another name: the lock of the name it went with is no longer ours to keep.
    locks_.keep_only(lock_file);
    fd_ = fd;
    found_ = found;
    keeps_lock_while_away_ = !is_pseudo_terminal(st);
    node_ = st.st_rdev;
    node_path_ = real;
    is_pty_ = is_pseudo_terminal(st);
    quiet_ = false;
    struct stat named {};
    comes_back_ = ::lstat(path_.c_str(), &named) == 0 && (S_ISLNK(named.st_mode) || !is_pseudo_terminal(st));
    return {};
}

bool SerialDevice::reopen(std::string& error) {
    if (presence_ != Presence::gone) return true;
    if (!comes_back_) {
        error = not_coming_back_text(path_);
        return false;
    }
    error = claim_path();
    if (!error.empty()) return false;
    presence_ = Presence::back;
    out_count_ = 0;
    refused_ = false;
    queue_drained_ = true;
    wire_.free_us = settled_us_ = clock_.now_us();
    // The UART's settings were made on the device that went; the new one
    // gets them again.
    const std::optional<pc::LineSettings> settings = applied_;
    applied_.reset();
    if (settings) configure(*settings);
    return true;
}

void SerialDevice::take_as_received(std::uint8_t byte) {
    std::memmove(buffer_, buffer_ + head_, count_);
    head_ = 0;
    if (count_ < sizeof buffer_) buffer_[count_++] = byte;
}

void SerialDevice::check_node(bool at_once) {
    if (fd_ < 0) return;
    const std::uint64_t now = monotonic_us();
    if (!at_once && now - node_checked_us_ < node_check_interval_us) return;
    node_checked_us_ = now;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 ? errno == ENOENT || errno == ENOTDIR : st.st_rdev != node_)
        mark_gone();
}

SerialDevice::~SerialDevice() { close(); }

void SerialDevice::configure(const pc::LineSettings& s) {
    if (fd_ < 0 || applied_ == s) return;
    send_held();  // the bytes taken go out at the settings they were taken with
    if (fd_ < 0) return;
    wire_.byte_time_us = byte_time_us(s);
    termios t{};
    if (::tcgetattr(fd_, &t) == 0) {
        set_line_settings(t, s);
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

// --- receiving ----------------------------------------------------------------

bool SerialDevice::rx_ready() {
    if (count_ == 0 && fd_ >= 0 && !input_quiet()) fill();
    return count_ > 0;
}

std::uint8_t SerialDevice::rx() {
    if (!rx_ready()) return 0;
    --count_;
    return buffer_[head_++];
}

// A read that finds the device hung up or gone marks the line gone, as at
// any other time.
void SerialDevice::fill() {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
        head_ = 0;
        count_ = static_cast<std::size_t>(n);
        if (count_ < sizeof buffer_) note_quiet();  // the kernel had no more
    } else if (n < 0 && errno == EAGAIN) {
        note_quiet();
    } else {
        check_io_error(n);
    }
}

void SerialDevice::input_polled(bool readable) {
    if (readable)
        quiet_ = false;
    else
        note_quiet();
}

void SerialDevice::note_quiet() {
    quiet_ = true;
    quiet_since_us_ = monotonic_us();
}

bool SerialDevice::input_quiet() const { return quiet_ && monotonic_us() - quiet_since_us_ < quiet_for_us; }

// --- sending ------------------------------------------------------------------

// Once it has said so, the holding register stays empty until a byte is
// written, as a UART's does: the program reads the status and then writes,
// and held bytes written late in between (a busy machine) must not fill it
// under the program's hands, which would lose the byte it writes.
bool SerialDevice::tx_ready() {
    if (fd_ < 0) return false;
    if (ready_) return true;
    send_due();
    ready_ = fd_ >= 0 && !refused_ && wire_.can_take(clock_.now_us());
    return ready_;
}

void SerialDevice::tx(std::uint8_t byte) {
    ready_ = false;
    if (fd_ >= 0 && out_count_ == sizeof out_) send_held();
    if (fd_ < 0 || out_count_ == sizeof out_) return;  // no room at all: the byte is lost
    const std::uint64_t now = clock_.now_us();
    const std::uint64_t start = wire_.take(now);
    if (out_count_ == 0) out_due_us_ = start;
    out_[out_count_++] = byte;
    settled_us_ = now;
    queue_drained_ = false;
    send_due();
}

// The time outside the machine, on the machine's clock: its reading less
// what it has run ahead.
std::uint64_t SerialDevice::wire_now_us() {
    const std::uint64_t now = clock_.now_us();
    return now - std::min(now, clock_.ahead_us());
}

// The held bytes go once the first one's time on the wire has come.
void SerialDevice::send_due() {
    if (out_count_ > 0 && out_due_us_ <= wire_now_us()) send_held();
}

void SerialDevice::send_held() {
    if (fd_ < 0 || out_count_ == 0) return;
    // Taken before the write, as the timing takes every byte's start.
    const std::uint64_t wire_now = wire_now_us();
    const ssize_t n = ::write(fd_, out_, out_count_);
    if (n <= 0) {
        // Held for the kernel; if the device went, they are bytes it never took.
        refused_ = true;
        check_io_error(n);
        return;
    }
    // Written after their time on the wire began, the bytes are that much
    // late, and so is everything after them.
    if (wire_now > out_due_us_) fall_behind(wire_now - out_due_us_);
    const auto written = static_cast<std::size_t>(n);
    out_count_ -= written;
    std::memmove(out_, out_ + written, out_count_);
    out_due_us_ += written * wire_.byte_time_us;
    refused_ = out_count_ > 0;
    if (is_pty_)
        queue_drained_ = out_count_ == 0;
    else if (out_count_ == 0)
        check_kernel_pace();
    if (on_handed_on) on_handed_on(written);
}

// The wire is `us` behind the timing: the last byte taken and every byte
// after it leave that much later.
void SerialDevice::fall_behind(std::uint64_t us) {
    wire_.free_us += us;
    settled_us_ += us;
    out_due_us_ += us;
}

// A device that counts our bytes in its queue (a serial port's kernel
// buffer, not the UART's FIFO; a USB adapter's bytes in flight) and holds
// more than the timing has left on the wire is behind it: the timing moves
// to where the device is, so that the program takes its next bytes, and
// starts its pauses, where the wire is.
void SerialDevice::check_kernel_pace() {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
        if (errno == ENOTTY || errno == EINVAL) queue_drained_ = wire_.free_us <= clock_.now_us();
        return;
    }
    queue_drained_ = queued == 0;
    const std::uint64_t wire_now = wire_now_us();
    const auto held = static_cast<std::uint64_t>(queued);
    if (held <= wire_.bytes_left(wire_now) + queued_while_shifting) return;
    const std::uint64_t free_then = wire_now + (held - queued_while_shifting) * wire_.byte_time_us;
    if (free_then > wire_.free_us) fall_behind(free_then - wire_.free_us);
}

// Remembers when the kernel's queue has run empty after our last byte: if
// the device goes later, everything written had left the machine. A device
// that cannot say (no TIOCOUTQ) is taken at its wire time.
void SerialDevice::note_queue_drained() {
    if (queue_drained_ || fd_ < 0 || out_count_ > 0) return;
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) == 0) {
        queue_drained_ = queued == 0;
    } else if (errno == ENOTTY || errno == EINVAL) {
        queue_drained_ = wire_.free_us <= clock_.now_us();
    }
}

std::uint64_t SerialDevice::settled_us() {
    send_held();
    if (fd_ < 0) return 0;
    if (!is_pty_ && out_count_ == 0) check_kernel_pace();
    return settled_us_;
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

// The UART's shift register is free again when the last byte's wire time
// has passed; the kernel's queue tells no descriptor when it has drained.
std::uint64_t SerialDevice::next_event_us() {
    look_around();
    if (fd_ < 0) return pc::no_event;
    const std::uint64_t now = clock_.now_us();
    if (const std::uint64_t holding_free = wire_.holding_free_us(); holding_free > now) return holding_free;
    if (refused_) return now + std::max(min_recheck_us, wire_.byte_time_us / 4);
    return pc::no_event;
}

std::uint64_t SerialDevice::next_input_us() {
    look_around();
    return pc::no_event;
}

// What every idle turn looks at: the device node still there, held bytes
// whose time has come, and (on a device that counts them) whether the
// bytes written have left.
void SerialDevice::look_around() {
    if (fd_ < 0) return;
    check_node();
    if (fd_ >= 0) send_due();
    if (fd_ >= 0 && !is_pty_ && wire_.free_us <= clock_.now_us()) note_queue_drained();
}

// Whatever the device had not sent stays recorded: the host decides what
// becomes of it once the device is back.
void SerialDevice::mark_gone() {
    if (presence_ == Presence::gone) return;
    if (!is_pty_) note_queue_drained();  // a device that hung up can no longer say
    presence_ = Presence::gone;
    departure_ = {out_count_, queue_drained_};
    if (out_count_ > 0 && on_held_lost) on_held_lost();
    out_count_ = 0;
    refused_ = false;
    release();
    // A pseudo-terminal's number is the next new terminal's, never our
    // device again: its lock would only refuse someone else's terminal.
    if (!keeps_lock_while_away_) locks_.release();
    if (on_gone) on_gone();
}

void SerialDevice::close() {
    const std::uint64_t start = clock_.now_us();
    while (fd_ >= 0 && clock_.now_us() - start < drain_limit_us) {
        send_held();
        int queued = 0;
        const bool sent = fd_ >= 0 && out_count_ == 0 && wire_.free_us <= clock_.now_us() &&
                          (is_pty_ || ::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0);
        if (sent || fd_ < 0) break;
        clock_.wait_until(clock_.now_us() + drain_step_us, -1, 0);
    }
    release();
    locks_.release();
}

// Lets go of the device as it was found: no exclusive flag, its own
// settings. The lock file stays until close(), the device away or not.
void SerialDevice::release() {
    ready_ = false;
    if (fd_ >= 0) {
        disarm_line_restore(fd_);
        give_line_back(fd_, found_);
        ::flock(fd_, LOCK_UN);  // a dry run's child may share the descriptor a while longer
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace host
