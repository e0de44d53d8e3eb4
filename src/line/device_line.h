// A line to a device that may go away under the program and come back (a
// USB adapter pulled and plugged in again): what the host asks of it to hold
// the run while it is away and to go on once it is back. The termios device
// (serial_device.h) is the real one; tests script their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "line/host_line.h"

namespace host {

// Where the device stands: open, gone under the program (its reads or writes
// failed, it hung up, or its node went), or open again once the same path
// leads to a device again, until the host takes it up as present.
enum class Presence { present, gone, back };

// What the device knew of the bytes it had been given when it went: those
// that never reached the kernel (refused by a write that found the device
// gone, held back while the kernel had no room, or not yet due on the
// wire), and whether the kernel's
// output queue had been seen empty after the last byte it took, so that
// every byte written had left the machine.
struct Departure {
    std::size_t unsent = 0;
    bool queue_drained = true;
    bool all_left() const { return unsent == 0 && queue_drained; }
};

class DeviceLine : public HostLine {
public:
    // Called once each time the device goes away under the program.
    std::function<void()> on_gone;

    virtual Presence presence() const = 0;
    bool gone() const override { return presence() == Presence::gone; }
    // The device node the path led to when it was last opened ("/dev/ttyUSB1").
    virtual const std::string& node_path() const = 0;
    // What was under way when the device went; meaningful once it is gone.
    virtual const Departure& departure() const = 0;
    // Once gone: opens what the path leads to now, claimed as at the start,
    // with the line settings the UART last set. True when the line is back;
    // else `error` says why not.
    virtual bool reopen(std::string& error) = 0;
    // Whether reopen() may ever succeed.
    virtual bool comes_back() const = 0;
    // The host has taken the line up again: back becomes present.
    virtual void take_up() = 0;
    // Puts `byte` in front of the program as if the line had received it:
    // the answer to a frame that left whole before the device went, which
    // the device took with it.
    virtual void take_as_received(std::uint8_t byte) = 0;
    // Looks whether the device is still there (at most a few times a second
    // unless `now`), and marks the line gone when it is not.
    virtual void check_node(bool now) = 0;
};

// Why a device named so is not opened again once it has gone.
std::string not_coming_back_text(const std::string& path);

}  // namespace host
