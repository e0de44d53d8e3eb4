#include "line/serial_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "line/device_advice.h"
#include "line/line_refusal.h"
#include "process/signals.h"

namespace host {

namespace {

constexpr const char* lock_folders[] = {"/run/lock", "/var/lock"};
// A stale lock that another program replaces as we do is worth a few tries.
constexpr int lock_attempts = 3;

// The PID a lock file holds ("%10d\n", spaces first), or -1 when the file
// is missing (errno ENOENT) or names no process. Async-signal-safe.
pid_t lock_holder(const char* lock_file) {
    const int fd = ::open(lock_file, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    char text[32];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    errno = EINVAL;  // from here on, -1 means a file that names no process
    if (n <= 0) return -1;
    ssize_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    long pid = 0;
    bool digits = false;
    for (; i < n && text[i] >= '0' && text[i] <= '9' && pid < 1'000'000'000; ++i, digits = true)
        pid = pid * 10 + (text[i] - '0');
    if (!digits || pid <= 0 || (i < n && text[i] != '\n')) return -1;
    return static_cast<pid_t>(pid);
}

bool alive(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// A lock file of ours under a temporary name, to be linked into place in one
// step, so that no reader ever sees it half written.
std::string write_temporary_lock(const std::string& folder) {
    std::string name = folder + "/LTMP.XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    const bool written = ::fchmod(fd, 0644) == 0 && ::write(fd, text, length) == length;
    if (::close(fd) != 0 || !written) {
        ::unlink(name.c_str());
        return {};
    }
    return name;
}

std::string folder_of(const std::string& file) { return file.substr(0, file.rfind('/')); }

// The lock files held, where the crash path can reach them without
// allocating. A lock file that finds no free slot is still held; only a
// crash leaves it behind, and the next program replaces it, as its
// process is gone.
constexpr int crash_slots = 8;
struct CrashSlot {
    volatile std::sig_atomic_t used = 0;
    char lock_file[PATH_MAX] = {};
};
CrashSlot crash_slots_held[crash_slots];

// drop_uucp_lock() leaves a lock that names another process, so a dry
// run's child that crashes leaves its parent's locks alone.
void drop_locks_after_crash(void*) {
    for (CrashSlot& slot : crash_slots_held)
        if (slot.used) drop_uucp_lock(slot.lock_file);
}

void remember_for_crash(const std::string& lock_file) {
    if (lock_file.size() >= PATH_MAX) return;
    for (CrashSlot& slot : crash_slots_held) {
        if (slot.used) continue;
        std::memcpy(slot.lock_file, lock_file.c_str(), lock_file.size() + 1);
        slot.used = 1;  // the name is in place before it counts
        install_crash_handlers(drop_locks_after_crash, nullptr);
        return;
    }
}

void forget_for_crash(const std::string& lock_file) {
    for (CrashSlot& slot : crash_slots_held)
        if (slot.used && lock_file == slot.lock_file) {
            slot.used = 0;
            return;
        }
}

}  // namespace

std::string uucp_lock_folder() {
    for (const char* folder : lock_folders) {
        struct stat st {};
        if (::stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder, W_OK | X_OK) == 0)
            return folder;
    }
    return {};
}

std::string uucp_lock_file(const std::string& folder, const std::string& real_path) {
    return folder + "/LCK.." + real_path.substr(real_path.rfind('/') + 1);
}

std::string take_uucp_lock(const std::string& lock_file, const std::string& device) {
    const std::string temporary = write_temporary_lock(folder_of(lock_file));
    // A lock folder we may write but not make files in: the device lock still holds.
    if (temporary.empty()) return {};
    std::string refusal;
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        if (::link(temporary.c_str(), lock_file.c_str()) == 0 || errno != EEXIST) break;
        const pid_t holder = lock_holder(lock_file.c_str());
        if (holder > 0 && alive(holder)) {
            refusal = "serial device " + device + " is in use by process " + std::to_string(holder) +
                      " (lock file " + lock_file + ")";
            break;
        }
        if (holder < 0 && errno != ENOENT) {
            refusal = "serial device " + device + " is locked by " + lock_file +
                      ", which names no process; remove it if no program uses the device";
            break;
        }
        ::unlink(lock_file.c_str());  // its process has gone
    }
    ::unlink(temporary.c_str());
    return refusal;
}

void drop_uucp_lock(const char* lock_file) {
    if (lock_file[0] != '\0' && lock_holder(lock_file) == ::getpid()) ::unlink(lock_file);
}

std::string take_device_lock(int fd, const std::string& device) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
    if (errno == EWOULDBLOCK) return "serial device " + device + " is in use by another program";
    // A device or file system without advisory locks: the lock file and
    // TIOCEXCL are what is left.
    return {};
}

std::string UucpLocks::take(const std::string& lock_file, const std::string& device) {
    // Ours as long as it names us: one removed or replaced meanwhile is taken anew.
    if (holds(lock_file)) {
        if (lock_holder(lock_file.c_str()) == ::getpid()) return {};
        give_back(lock_file);
    }
    std::string refusal = take_uucp_lock(lock_file, device);
    if (!refusal.empty()) return refusal;
    // Without a lock file of ours (a folder we may not make files in) there is nothing to hold.
    if (lock_holder(lock_file.c_str()) != ::getpid()) return {};
    held_.push_back(lock_file);
    remember_for_crash(lock_file);
    return {};
}

bool UucpLocks::holds(const std::string& lock_file) const {
    return std::find(held_.begin(), held_.end(), lock_file) != held_.end();
}

void UucpLocks::give_back(const std::string& lock_file) {
    const auto at = std::find(held_.begin(), held_.end(), lock_file);
    if (at == held_.end()) return;
    drop_uucp_lock(lock_file.c_str());
    forget_for_crash(lock_file);
    held_.erase(at);
}

void UucpLocks::keep_only(const std::string& lock_file) {
    const std::vector<std::string> held = held_;
    for (const std::string& file : held)
        if (file != lock_file) give_back(file);
}

// --- the claim of the open device -------------------------------------------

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
