// How the host stops the plotter when the run ends early (a signal, a
// failure): the stop frame, sent straight through the line, bypassing the
// program, with the same patience for a busy transmitter as the program's.
#pragma once

#include "host/host_line.h"
#include "pc/clock.h"
#include "pc/link_observer.h"
#include "sim/frame_decoder.h"

namespace host {

// "A" "Z" "0", no parameters, checksum: what stop_motion puts on the wire.
sim::Frame stop_frame();

// Sends the stop frame, unless the line is gone; a byte the line will not
// take within the program's put time-out is dropped. Tells `observer` (if
// any) of every byte.
void send_stop_frame(HostLine& line, pc::Clock& clock, pc::LinkObserver* observer);

}  // namespace host
