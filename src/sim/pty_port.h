// The pseudo-terminal that plotter-sim serves the controller on: the program
// opens the slave device as if it were a serial port.
#pragma once

#include <string>

namespace sim {

struct PtyPort {
    int master = -1;  // non-blocking; the controller's end of the cable
    // Held open by us for the whole run, so that the program closing and
    // reopening its end never leaves the master hung up (EIO on every read).
    int slave = -1;
    std::string slave_path;
};

// Opens the pair and puts the line in raw mode (no echo, no line editing, no
// translation), 9600 baud 8N1. On failure returns false with a one-line reason.
bool open_pty(PtyPort& port, std::string& error);
void close_pty(PtyPort& port);

}  // namespace sim
