// What the host puts behind the UART: a serial line it can also name, close
// and ask whether it is still there.
#pragma once

#include <string>

#include "pc/serial_line.h"

namespace host {

class HostLine : public pc::SerialLine {
public:
    // For the status row: the device path, or "simulated".
    virtual std::string name() const = 0;
    // Lets what is still queued leave, then lets go of the line; it is
    // neither ready nor pollable afterwards. Safe to call twice.
    virtual void close() = 0;
    // The device went away under the program (a USB adapter pulled).
    virtual bool gone() const { return false; }
};

}  // namespace host
