// The program's entry: lays out the operator's screen, opens the link to the
// plotter, runs the menu loop until the exit command, and shuts down.
#pragma once

#include "console/window.h"

namespace console {

// The full-screen backdrop and the main menu, alive for the whole run.
extern Window screen_window;
extern Window menu_window;
// True from start-up until the exit command.
extern bool running;

// The pen position shown at the top left, x first.
inline constexpr const char* position_line = "x->%i y->%i    ";

// Runs the program; returns its exit code, 0.
int main_program();

}  // namespace console
