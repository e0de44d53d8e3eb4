// What each pass over the board file holds for its run: the board file, its
// log file and its line buffer, released however the pass ends (a signal
// can end the program in the middle of a pad).
#pragma once

#include "board/pdif_lines.h"
#include "pc/dos_file.h"

namespace board {

struct PassFiles {
    PassFiles() = default;
    PassFiles(const PassFiles&) = delete;
    PassFiles& operator=(const PassFiles&) = delete;
    ~PassFiles();

    // Opens the board file and the log, both before either is tested, then
    // obtains the line buffer. On a failure it says which on the console
    // and returns false; the destructor closes what did open.
    bool open(const char* board_path, const char* log_name);

    pc::File* board = nullptr;
    pc::File* log = nullptr;
    LineBuffer line;
};

}  // namespace board
