// Whether the terminal named by TERM can show the screen: it needs cursor
// addressing, and the line-drawing characters of the screen's frames, which
// reach it through the locale.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The Linux console (TERM "linux" and its variants): its fonts have block
// elements but no braille patterns, and it has no window title to show a
// status in.
bool is_linux_console(std::string_view term);

// If not, sets `error` to a one-line reason that says what is needed.
bool terminal_describes_screen(std::string& error);

}  // namespace host
