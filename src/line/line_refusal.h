// What cannot be the plotter's line although it is a terminal device: the
// program's own terminal, the system console and virtual consoles, and the
// pseudo-terminal multiplexer. Frames sent there would land on a screen or
// in a new pseudo-terminal with nothing at its far end.
#pragma once

#include <sys/stat.h>

#include <string>

namespace host {

// A pseudo-terminal's far end (/dev/pts/N): once its peer has gone, its
// number is the next new terminal's, so it is never the same device again.
bool is_pseudo_terminal(const struct stat& st);

// Why the device `st` (as stat() gives it for `path`) is no plotter line,
// or "" when it may be one. Device numbers are compared, not names.
std::string why_not_a_plotter_line(const struct stat& st, const std::string& path);

}  // namespace host
