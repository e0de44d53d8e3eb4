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
#include "wire/frame.h"

namespace host {

// What a host frame's waits do on every idle turn, as the program's do on
// theirs: look at the signals, and hold the run at once for a device that
// went (sending again, once it is back, what it cut off). It may throw.
using HostTurn = std::function<void()>;

// The stop frame, as the program's stop_motion puts it on the wire. The
// host's frames are built with the wire's encoder.
wire::Frame stop_frame();

// Sends `bytes`, unless the line is gone; a byte the line will not take
// within the program's put time-out is dropped. Tells `observer` (if any)
// of every byte. A line still gone after a turn (no one held the run for
// it) takes no more: the frame is given up there, and false returned.
bool send_host_bytes(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer,
                     std::span<const std::uint8_t> bytes, const HostTurn& each_turn = {});
// The same for a whole frame.
bool send_host_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer, const wire::Frame& frame,
                     const HostTurn& each_turn = {});
void send_stop_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer);
// Sends a motion frame and waits for the controller's answer byte, or for
// the program's reply time-out. A turn that held the run for a device that
// went and came back leaves the wait to go on for the answer to the frame
// sent again (or to the one the device took with it, put in the line).
void send_host_motion(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer, const wire::Frame& frame,
                      const HostTurn& each_turn = {});
// Waits `ms` as the program's pause does, telling `observer`.
void host_pause(pc::Clock& clock, pc::LinkObserver* observer, unsigned ms);

}  // namespace host
