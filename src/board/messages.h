// The console messages of the board job, one line each, in code page 866.
#pragma once

#include "pc/console.h"
#include "pc/cp866.h"

namespace board {

using pc::operator""_cp866;

inline const char* const file_open_error = "file open error\n\r";
inline const char* const log_open_error = "log file open error\n\r";
inline const char* const no_memory_for_pins = "нет памяти под буфер данных (0)\n\r"_cp866;
inline const char* const no_memory_for_wires = "нет памяти под буфер данных\n\r"_cp866;
// A pass that cannot get or grow its line buffer or a store stops there and
// says so: the board was not read whole.
inline const char* const no_memory_board_cut =
    "нет памяти: файл платы прочитан не полностью\n\r"_cp866;

// Prints one of the messages above at the cursor.
inline void say(const char* message) { pc::printf("%s", message); }

}  // namespace board
