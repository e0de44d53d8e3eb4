// The console messages of the board job, one line each, in code page 866.
#pragma once

#include "pc/console.h"
#include "pc/diagnostics.h"

namespace board {

extern const char* const file_open_error;
extern const char* const log_open_error;
extern const char* const no_memory_for_pins;
extern const char* const no_memory_for_wires;
// A pass that cannot get or grow its line buffer or a store stops there and
// says so: the board was not read whole.
extern const char* const no_memory_board_cut;

// Prints one of the messages above at the cursor, and leaves a note of it
// for a host that has no screen to show it.
inline void say(const char* message) {
    pc::printf("%s", message);
    pc::note_message(message);
}

}  // namespace board
