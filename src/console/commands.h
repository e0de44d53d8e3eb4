// The commands behind the menu entries and their dispatch on command codes.
#pragma once

namespace console {

// Runs the command of a code that run_menu returned; codes without a
// command (among them '=', the answer to Esc) are ignored.
void run_command(char code);

// Lifts the pen, brings it back to the origin (Y first, then X) and sets
// the carriage free.
void go_to_origin();

}  // namespace console
