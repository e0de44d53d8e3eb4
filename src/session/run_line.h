// The serial line of a run and the clock that goes with it: the serial
// device the options name, on the real clock; or the simulated plotter, on
// the real clock or (--fast) on virtual time.
#pragma once

#include <memory>
#include <string>

#include "line/device_line.h"
#include "line/held_clock.h"
#include "line/host_line.h"
#include "line/sim_line.h"
#include "loop/event_loop.h"
#include "pc/clock.h"
#include "process/signals.h"
#include "settings/options.h"
#include "sim/controller.h"

namespace host {

struct RunLine {
    // The program's clock, which the host can hold; the simulated plotter
    // goes by it too.
    std::unique_ptr<HeldClock> clock;
    std::unique_ptr<HostLine> line;
    SimLine* sim = nullptr;        // the line, when it is the simulated plotter
    DeviceLine* device = nullptr;  // the line, when it is a serial device
};

// Opens the line; `settings` are the simulated plotter's, `signals` tell the
// clock of the process's stops, and the real clock waits in `loop`. A one-line reason when the device cannot
// be opened, else empty.
std::string open_run_line(const Options& options, const sim::Settings& settings, ProcessSignals& signals,
                          loop::EventLoop& loop, RunLine& run_line);

}  // namespace host
