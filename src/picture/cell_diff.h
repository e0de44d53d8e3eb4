// Which cells of the picture changed between two renderings, as runs along
// rows, so that the front end sends the terminal only those.
#pragma once

#include <vector>

#include "picture/cell_grid.h"

namespace host {

// `length` cells from (col, row) that differ.
struct CellRun {
    int col = 0;
    int row = 0;
    int length = 0;
    bool operator==(const CellRun&) const = default;
};

// The runs of cells of `after` that differ from `before`, top to bottom and
// left to right. Grids of different sizes differ everywhere: every row of
// `after` is one run.
std::vector<CellRun> changed_runs(const CellGrid& before, const CellGrid& after);

}  // namespace host
