#include "board/pass_files.h"

#include "board/messages.h"

namespace board {

PassFiles::~PassFiles() {
    release_line_buffer(line);
    if (board) pc::fclose(board);
    if (log) pc::fclose(log);
}

bool PassFiles::open(const char* board_path, const char* log_name) {
    board = pc::fopen(board_path, "rt");
    log = pc::fopen(log_name, "wt");
    if (!board || !log) {
        say(board ? log_open_error : file_open_error);
        return false;
    }
    if (!obtain_line_buffer(line)) {
        say(no_memory_board_cut);
        return false;
    }
    return true;
}

}  // namespace board
