// How the host sends frames of its own, straight through the line and
// bypassing the program, with the same patience for a busy transmitter and
// for an answer as the program's: the stop frame when the run or a command
// ends early (a signal, a failure, the operator), the pen frames around a
// pause.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "line/host_line.h"
#include "pc/clock.h"
#include "pc/link_observer.h"
#include "plotter/link.h"

namespace host {

// What stop_motion puts on the wire.
plotter::EncodedFrame stop_frame();

// Sends `frame`, unless the line is gone; a byte the line will not take
// within the program's put time-out is dropped. Tells `observer` (if any)
// of every byte.
void send_host_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer,
                     const plotter::EncodedFrame& frame);
// The same for bytes that are part of a frame: the start of a program's
// frame that a vanished device cut off, sent again to the device that came
// back (with no observer, so that the frame counts once).
void send_host_bytes(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer,
                     std::span<const std::uint8_t> bytes);
void send_stop_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer);
// Sends a motion frame and waits for the controller's answer byte, or for
// the program's reply time-out; `each_turn` (if any) runs on every idle
// turn of the wait (to look at signals; it may throw).
void send_host_motion(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer,
                      const plotter::EncodedFrame& frame, const std::function<void()>& each_turn = {});
// Waits `ms` as the program's pause does, telling `observer`.
void host_pause(pc::Clock& clock, pc::LinkObserver* observer, unsigned ms);

}  // namespace host
