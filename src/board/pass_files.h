// What each pass over the board file holds for its run: the board file, its
// log file and its line buffer, released however the pass ends (a signal
// can end the program in the middle of a pad).
#pragma once

#include <optional>

#include "board/pdif_lines.h"
#include "pc/dos_file.h"

namespace board {

// The board file as the job's first pass opened it. The passes read it one
// after the other; if it is cut, rewritten or replaced between or during
// them, what they read would mix two boards. A later open that finds
// another file, or a read that met a change, marks the watch, and the job
// plots nothing further.
struct BoardWatch {
    // True for the first file seen, and for one the same as it; a file that
    // is not marks the watch.
    bool same_board(const pc::FileIdentity& identity);

    std::optional<pc::FileIdentity> first;
    bool changed = false;
};

struct PassFiles {
    PassFiles() = default;
    PassFiles(const PassFiles&) = delete;
    PassFiles& operator=(const PassFiles&) = delete;
    ~PassFiles();

    // Opens the board file and the log, both before either is tested, then
    // obtains the line buffer. On a failure it says which on the console
    // and returns false; the destructor closes what did open. With a watch,
    // a board file other than the one the watch saw first is not read
    // (false, and nothing said on the console: the job tells the host).
    bool open(const char* board_path, const char* log_name, BoardWatch* watch = nullptr);

    BoardWatch* watch = nullptr;
    pc::File* board = nullptr;
    pc::File* log = nullptr;
    LineBuffer line;
};

}  // namespace board
