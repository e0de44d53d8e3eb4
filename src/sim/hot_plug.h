// The simulated adapter as the program finds it, the pseudo-terminal and the
// --link symlink to it, plugged in and pulled out the way a USB serial
// adapter is: pulled, its device node and its by-id link disappear and the
// program's end hangs up; plugged back in, it comes with a new number.
#pragma once

#include <string>

#include "sim/pty_port.h"

namespace sim {

struct PluggedDevice {
    PtyPort port;           // its slave_path stays known after it is pulled out
    std::string link_path;  // empty: no symlink
    bool linked = false;
};

// Opens a pseudo-terminal whose slave path differs from the one the device
// had before (if any) and makes the link to it. On failure returns false
// with a one-line reason, and nothing is left open.
bool plug_in(PluggedDevice& device, std::string& error);
// Closes both ends (the program's reads and writes fail from now on) and
// removes the link. Safe to call when it is already out.
void pull_out(PluggedDevice& device);
// Bytes the program has written that the device has not read yet.
int unread_from_program(const PluggedDevice& device);
// Bytes sent to the program that it has not read yet.
int unread_by_program(const PluggedDevice& device);
// Stops the program's end from sending (its writes wait, or fail with
// EAGAIN), so that nothing more leaves the program before the device goes.
void hold_program_output(const PluggedDevice& device);

}  // namespace sim
