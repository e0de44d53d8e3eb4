/*
 * Maps a screen position to its place in video memory: column 3, row 2 lies row_bytes + 4 bytes
 * in.
 */
#include "console/text_cells.h"

#include "pc/console.h"
#include "pc/text_screen.h"

namespace console {

std::uint8_t* cell_at(int col, int row) {
    if (col < 1 || col > pc::screen_cols || row < 1 || row > pc::screen_rows) return nullptr;
    return pc::video_memory() + (row - 1) * pc::row_bytes + (col - 1) * 2;
}

}  // namespace console
