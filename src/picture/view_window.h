// Puts the picture of the plot on the curses terminal, beside or below the
// emulated screen, never over it.
#pragma once

#include <optional>
#include <vector>

#include "picture/cell_diff.h"
#include "picture/view_layout.h"
#include "terminal/operator_terminal.h"

namespace host {

// The picture's area on the terminal at its size now.
std::optional<ViewArea> terminal_view_area();

// Draws `runs` of `grid` with the grid's top left cell at the area's, in
// the colour mode the screen has, and refreshes the terminal, leaving the
// cursor where it was. Its colour pairs come from the screen's own store.
void draw_view_cells(const CellGrid& grid, const std::vector<CellRun>& runs, const ViewArea& area,
                     OperatorTerminal& terminal);

}  // namespace host
