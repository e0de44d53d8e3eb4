// Claiming a serial device for the plotter line and giving it back: the
// device opened only once it is sure to be one that may be a plotter line,
// claimed (its settings as found kept, the advisory lock, TIOCEXCL, raw
// mode), set to the line's settings, and given back as found, also by the
// crash path.
#pragma once

#include <termios.h>

#include <string>

#include "pc/serial_line.h"

namespace host {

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
