/*
 * Chooses the picture's place by building one candidate beside the screen and one below it, each
 * only if it meets its least size, then comparing their cell counts.
 */
#include "picture/view_layout.h"

#include "pc/text_screen.h"

namespace host {

std::optional<ViewArea> view_area(int cols, int rows) {
    const int screen_cols = pc::screen_cols, screen_rows = pc::screen_rows;
    if (cols < screen_cols || rows < screen_rows) return std::nullopt;
    const bool status_row = rows > screen_rows;
    std::optional<ViewArea> beside, below;
    if (cols - screen_cols >= view_least_cols)
        beside = ViewArea{screen_cols, 0, cols - screen_cols, screen_rows};
    const int first_free_row = screen_rows + (status_row ? 1 : 0);
    if (status_row && rows - first_free_row >= view_least_rows)
        below = ViewArea{0, first_free_row, cols, rows - first_free_row};
    // At 130 x 50, beside has 50 x 25 = 1250 cells and below 130 x 24 = 3120, so below wins.
    if (beside && below) return below->cols * below->rows > beside->cols * beside->rows ? below : beside;
    return beside ? beside : below;
}

}  // namespace host
