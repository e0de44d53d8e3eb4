// Puts the picture of the plot on the curses terminal, beside or below the
// emulated screen, never over it.
#pragma once

#include <vector>

#include "host/cell_diff.h"
#include "host/terminal_colours.h"
#include "host/view_layout.h"

namespace host {

// The colour mode of the terminal curses drives now.
ColourMode view_colour_mode();

// Draws `runs` of `grid` with the grid's top left cell at the area's, and
// refreshes the terminal, leaving the cursor where it was. The picture's
// colour pairs are taken from the top of the terminal's range, away from
// the screen's, which are made from the bottom up.
void draw_view_cells(const CellGrid& grid, const std::vector<CellRun>& runs, const ViewArea& area,
                     ColourMode mode);

}  // namespace host
