// Whether the terminal named by TERM can show the screen: it needs cursor
// addressing, and the line-drawing characters of the screen's frames, which
// reach it through the locale.
#pragma once

#include <string>

namespace host {

// If not, sets `error` to a one-line reason that says what is needed.
bool terminal_describes_screen(std::string& error);

}  // namespace host
