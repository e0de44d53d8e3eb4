// The component pass: pins and placed instances, logged and drawn as pads.
#pragma once

#include "pc/dos_file.h"

namespace board {

inline constexpr const char* components_log = "p_pars_2.log";

struct BoardWatch;

// Runs the pass over the board file at `path`. pin_store must be obtained.
// A watch, when given, is told whether the file changed under the pass.
void read_components(const char* path, BoardWatch* watch = nullptr);

// Logs the pins of the current instance and, for rotation codes 0 to 3,
// travels to each pin and draws its pad, or keeps the pad while the kept
// pads' store is obtained. Reads pin_count pins from the start of
// pin_store and the placement point behind them. False when a pad could
// not be kept for want of memory.
bool plot_component_pins(pc::File* log);

}  // namespace board
