// Which cells of the picture are sent again after a change.
#include <gtest/gtest.h>

#include <vector>

#include "picture/cell_diff.h"

namespace {

using host::CellGrid;
using host::CellRun;
using host::Ink;

CellGrid grid_of(int cols, int rows, const std::vector<std::pair<int, int>>& marked, Ink ink = Ink::drawn) {
    CellGrid grid(cols, rows);
    for (const auto& [col, row] : marked) grid.at(col, row) = {U'\u28FF', ink};
    return grid;
}

TEST(CellDiff, OnlyChangedCellsAreSentAsRunsAlongRows) {
    const CellGrid blank = grid_of(6, 3, {});
    EXPECT_EQ(host::changed_runs(blank, blank), std::vector<CellRun>{});
    // Neighbours on a row make one run; a gap or a new row starts another.
    EXPECT_EQ(host::changed_runs(blank, grid_of(6, 3, {{1, 0}, {2, 0}, {4, 0}, {5, 0}, {0, 1}})),
              (std::vector<CellRun>{{1, 0, 2}, {4, 0, 2}, {0, 1, 1}}));
    // A run does not carry over from the end of one row to the start of the next.
    EXPECT_EQ(host::changed_runs(blank, grid_of(6, 3, {{5, 1}, {0, 2}})),
              (std::vector<CellRun>{{5, 1, 1}, {0, 2, 1}}));
    // The same glyph in another ink is a change: its colour differs.
    EXPECT_EQ(host::changed_runs(grid_of(6, 3, {{3, 2}}, Ink::planned), grid_of(6, 3, {{3, 2}}, Ink::drawn)),
              (std::vector<CellRun>{{3, 2, 1}}));
    // Cells that go back to blank are sent too.
    EXPECT_EQ(host::changed_runs(grid_of(6, 3, {{0, 0}}), blank), (std::vector<CellRun>{{0, 0, 1}}));
}

TEST(CellDiff, AGridOfAnotherSizeIsSentWhole) {
    EXPECT_EQ(host::changed_runs(CellGrid(6, 3), CellGrid(4, 2)),
              (std::vector<CellRun>{{0, 0, 4}, {0, 1, 4}}));
    EXPECT_EQ(host::changed_runs(CellGrid(), CellGrid(2, 1)), (std::vector<CellRun>{{0, 0, 2}}));
}

}  // namespace
