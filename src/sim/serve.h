// The serving loop of plotter-sim: bytes from the pseudo-terminal into the
// controller, its answers back, the frame record and the periodic SVG.
#pragma once

#include <cstdio>

#include "sim/controller.h"
#include "sim/hot_plug.h"
#include "sim/sim_options.h"

namespace sim {

struct ServeContext {
    const SimOptions* options = nullptr;
    PluggedDevice* device = nullptr;  // plugged in; pulled out and back in by --vanish-after
    int signal_fd = -1;               // readable when the run should end
    std::FILE* frames = nullptr;      // the frame record, or null
};

// Serves until a signal arrives; sleeps in poll while nothing is due. Returns
// 0, or 1 after a failure of the line that it has reported on stderr. Each
// time the device comes back after vanishing, its new path goes to stdout.
int serve(Controller& controller, const ServeContext& context);

// Microseconds of the monotonic clock since the first call.
std::uint64_t monotonic_us();

}  // namespace sim
