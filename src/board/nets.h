// The net pass: reads the board outline from the annotation block and every
// solder-side wire from the net block into wire_store, and logs them to
// "p_parser.log".
#pragma once

namespace board {

inline constexpr const char* nets_log = "p_parser.log";

// Runs the pass over the board file at `path`, appending one WireRecord per
// outline line and per solder wire at wire_next. wire_store must be obtained.
void read_nets(const char* path);

}  // namespace board
