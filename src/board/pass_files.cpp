/*
 * Opens and releases what a pass works on, and carries the board file's identity between passes
 * through the shared watch.
 */
#include "board/pass_files.h"

#include "board/messages.h"

namespace board {

bool BoardWatch::same_board(const pc::FileIdentity& identity) {
    if (!first) first = identity;
    // Nothing here resets the mark, so after one mismatch even the first file is refused.
    if (*first != identity) changed = true;
    return !changed;
}

PassFiles::~PassFiles() {
    release_line_buffer(line);
    // Must come before fclose, while the handle is still valid; the mark makes a later open() with
    // this watch fail.
    if (board && watch && pc::file_changed(board)) watch->changed = true;
    if (board) pc::fclose(board);
    if (log) pc::fclose(log);
}

bool PassFiles::open(const char* board_path, const char* log_name, BoardWatch* board_watch) {
    watch = board_watch;
    board = pc::fopen(board_path, "rt");
    log = pc::fopen(log_name, "wt");
    if (!board || !log) {
        say(board ? log_open_error : file_open_error);
        return false;
    }
    if (watch && !watch->same_board(pc::file_identity(board))) return false;
    if (!obtain_line_buffer(line)) {
        say(no_memory_board_cut);
        return false;
    }
    return true;
}

}  // namespace board
