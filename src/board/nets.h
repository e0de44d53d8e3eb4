// The net pass: the board outline and the solder-side wires into wire_store.
#pragma once

namespace board {

inline constexpr const char* nets_log = "p_parser.log";

struct BoardWatch;

// Runs the pass over the board file at `path`, appending one WireRecord per
// outline line and per solder wire at wire_next. wire_store must be obtained.
// A watch, when given, is told whether the file is the one it saw first and
// whether it changed under the pass.
void read_nets(const char* path, BoardWatch* watch = nullptr);

}  // namespace board
