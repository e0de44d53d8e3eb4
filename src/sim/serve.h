// The serving loop of plotter-sim: bytes from the pseudo-terminal into the
// controller, its answers back, the frame record and the periodic SVG.
#pragma once

#include <cstdio>

#include "sim/controller.h"
#include "sim/sim_options.h"

namespace sim {

struct ServeContext {
    const SimOptions* options = nullptr;
    int master = -1;                 // the pseudo-terminal's master, non-blocking
    int signal_fd = -1;              // readable when the run should end
    std::FILE* frames = nullptr;     // the frame record, or null
};

// Serves until a signal arrives; sleeps in poll while nothing is due. Returns
// 0, or 1 after a failure of the line that it has reported on stderr.
int serve(Controller& controller, const ServeContext& context);

// Microseconds of the monotonic clock since the first call.
std::uint64_t monotonic_us();

}  // namespace sim
