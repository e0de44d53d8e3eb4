// Claiming a serial device against other programs, root included: the
// UUCP lock file that the common serial tools agree on (LCK..<name> with
// the holder's PID), an advisory lock on the open device itself, the
// exclusive flag and raw mode; and giving it back as found, also on the
// crash path.
#pragma once

#include <termios.h>

#include <string>
#include <vector>

#include "pc/serial_line.h"

namespace host {

// The folder for lock files: /run/lock or /var/lock, the first that exists
// and that we may write; "" when neither, and then no lock file is made.
std::string uucp_lock_folder();

// The lock file for a device path (symlinks resolved): LCK..<basename>.
std::string uucp_lock_file(const std::string& folder, const std::string& real_path);

// Writes our PID into `lock_file`, replacing a lock whose process is gone.
// Returns "" when ours, else why not (naming the holder's PID).
std::string take_uucp_lock(const std::string& lock_file, const std::string& device);

// Removes the lock file when it still holds our PID. Async-signal-safe, so
// that the crash path can use it too.
void drop_uucp_lock(const char* lock_file);

// flock(LOCK_EX | LOCK_NB) on the open device; "" when ours, else why not.
std::string take_device_lock(int fd, const std::string& device);

// The lock files a line holds from its open to its close. A line keeps the
// lock of a device that went away, so that no other program claims the
// device when it comes back before the line has opened it again; the lock
// files it holds go however the run ends: at release(), with the object,
// or on a crash (the crash handlers drop them too).
class UucpLocks {
public:
    UucpLocks() = default;
    UucpLocks(const UucpLocks&) = delete;
    UucpLocks& operator=(const UucpLocks&) = delete;
    ~UucpLocks() { release(); }

    // Holds `lock_file` for `device` beside those held already, as
    // take_uucp_lock() does; one held already is ours as it stands. "" when
    // it is ours, else why not.
    std::string take(const std::string& lock_file, const std::string& device);
    bool holds(const std::string& lock_file) const;
    // Gives back `lock_file`, if held.
    void give_back(const std::string& lock_file);
    // Gives back every lock file held but `lock_file` (all of them for "").
    void keep_only(const std::string& lock_file);
    void release() { keep_only({}); }

private:
    std::vector<std::string> held_;
};

// --- the claim of the open device -------------------------------------------

// Opens the device the path leads to (`real`, the path resolved), once it
// is sure to be one that may be a plotter line: the check looks at the
// device opened as well as at the path, so that a link changed in between
// makes no difference. -1 with `error` set when it is not.
int open_checked_line(const std::string& real, const std::string& path, std::string& error);
// Claims the open device: settings as found, the advisory lock, TIOCEXCL
// (so that no other program opens it at all, root excepted), raw mode.
// Returns "" when it holds, else why not; `found` is set either way.
std::string claim_line(int fd, const std::string& path, termios& found);
// The line's speed, character size, parity and stop bits into `t` (a speed
// termios has no name for leaves the speed as it is).
void set_line_settings(termios& t, const pc::LineSettings& settings);
// The device as found: no exclusive flag, its own settings. Only
// async-signal-safe calls: the crash path uses it too.
void give_line_back(int fd, const termios& found);
// From arm to disarm, a crash gives the line `fd` back as found (one line
// at a time, and only in the process that armed it).
void arm_line_restore(int fd, const termios& found);
void disarm_line_restore(int fd);

}  // namespace host
