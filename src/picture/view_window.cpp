/*
 * Writes the changed cells of the picture to the curses screen. Each cell's ink is turned into
 * attributes and a colour pair for the terminal's colour mode, and one refresh at the end sends
 * them all together.
 */
#include "picture/view_window.h"

#include <curses.h>

#include "picture/view_colours.h"

namespace host {

namespace {

attr_t attributes_of(const InkStyle& style) {
    return (style.cell.bold ? A_BOLD : 0) | (style.cell.blink ? A_BLINK : 0) |
           (style.cell.reverse ? A_REVERSE : 0) | (style.dim ? A_DIM : 0);
}

void draw_cell(int row, int col, const ViewCell& cell, OperatorTerminal& terminal) {
    const InkStyle style = ink_style(cell.ink, terminal.colour_mode());
    // setcchar() takes a wide string, so the single glyph needs its terminating null.
    const wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
    cchar_t drawn;
    setcchar(&drawn, text, attributes_of(style),
             terminal.colour_pair(style.cell.foreground, style.cell.background), nullptr);
    mvadd_wch(row, col, &drawn);  // ERR in the bottom-right corner, but drawn
}

}  // namespace

std::optional<ViewArea> terminal_view_area() { return view_area(COLS, LINES); }

void draw_view_cells(const CellGrid& grid, const std::vector<CellRun>& runs, const ViewArea& area,
                     OperatorTerminal& terminal) {
    if (runs.empty()) return;
    int cursor_row = 0, cursor_col = 0;
    // mvadd_wch() moves the cursor with every cell, so its place is kept here and restored before
    // the refresh shows it.
    getyx(stdscr, cursor_row, cursor_col);
    for (const CellRun& run : runs)
        for (int col = run.col; col < run.col + run.length; ++col)
            draw_cell(area.row + run.row, area.col + col, grid.at(col, run.row), terminal);
    move(cursor_row, cursor_col);
    refresh();
}

}  // namespace host
