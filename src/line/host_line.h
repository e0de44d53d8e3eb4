// What the host puts behind the UART: a serial line it can also name, close
// and ask whether it is still there.
#pragma once

#include <cstddef>
#include <functional>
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
    // The bytes taken and not yet handed on to the device (the kernel): a
    // line that paces its bytes to the wire holds each until its time comes.
    // A byte handed on leaves even if the program dies; one held does not.
    virtual std::size_t bytes_held() const { return 0; }
    // Told how many held bytes went, each time some are handed on, oldest
    // first; and told when a device that went took those it held with it.
    std::function<void(std::size_t count)> on_handed_on;
    std::function<void()> on_held_lost;
};

}  // namespace host
