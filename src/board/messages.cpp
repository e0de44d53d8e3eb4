/*
 * Holds the texts that say() prints unaltered, so each brings its own line end; only the Russian
 * ones need the _cp866 literal.
 */
#include "board/messages.h"

#include "pc/cp866.h"

namespace board {

using pc::operator""_cp866;

const char* const file_open_error = "file open error\n\r";
const char* const log_open_error = "log file open error\n\r";
const char* const no_memory_for_pins = "нет памяти под буфер данных (0)\n\r"_cp866;
const char* const no_memory_for_wires = "нет памяти под буфер данных\n\r"_cp866;
const char* const no_memory_board_cut = "нет памяти: файл платы прочитан не полностью\n\r"_cp866;

}  // namespace board
