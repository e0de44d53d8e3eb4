#include "host/view_window.h"

#include <curses.h>

#include <algorithm>
#include <climits>

#include "host/view_colours.h"

namespace host {

namespace {

constexpr int ink_count = static_cast<int>(Ink::frame) + 1;
// Fewer pairs than this leave none to spare for the picture beside the
// screen's own, and the picture goes without colour.
constexpr int least_pairs = 4 * ink_count;

bool pairs_to_spare() { return COLOR_PAIRS >= least_pairs; }

// The highest pair a cell can name: a short, whatever the terminal has.
int top_pair() { return std::min(COLOR_PAIRS, static_cast<int>(SHRT_MAX) + 1) - 1; }

// The picture's pair for an ink, set to its colours if it is not already.
short pair_of(Ink ink, const CellStyle& style) {
    if (style.foreground < 0 || style.background < 0) return 0;
    const auto pair = static_cast<short>(top_pair() - static_cast<int>(ink));
    short foreground = -1, background = -1;
    if (pair_content(pair, &foreground, &background) == ERR || foreground != style.foreground ||
        background != style.background) {
        if (init_pair(pair, style.foreground, style.background) == ERR) return 0;
    }
    return pair;
}

attr_t attributes_of(const InkStyle& style) {
    return (style.cell.bold ? A_BOLD : 0) | (style.cell.blink ? A_BLINK : 0) | (style.cell.reverse ? A_REVERSE : 0) |
           (style.dim ? A_DIM : 0);
}

void draw_cell(int row, int col, const ViewCell& cell, ColourMode mode) {
    const InkStyle style = ink_style(cell.ink, mode);
    const wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
    cchar_t drawn;
    setcchar(&drawn, text, attributes_of(style), pair_of(cell.ink, style.cell), nullptr);
    mvadd_wch(row, col, &drawn);  // ERR in the bottom-right corner, but drawn
}

}  // namespace

ColourMode view_colour_mode() { return has_colors() ? colour_mode_for(COLORS) : ColourMode::none; }

void draw_view_cells(const CellGrid& grid, const std::vector<CellRun>& runs, const ViewArea& area,
                     ColourMode mode) {
    if (runs.empty()) return;
    if (!pairs_to_spare()) mode = ColourMode::none;
    int cursor_row = 0, cursor_col = 0;
    getyx(stdscr, cursor_row, cursor_col);
    for (const CellRun& run : runs)
        for (int col = run.col; col < run.col + run.length; ++col)
            draw_cell(area.row + run.row, area.col + col, grid.at(col, run.row), mode);
    move(cursor_row, cursor_col);
    refresh();
}

}  // namespace host
