/*
 * Compares two grids cell by cell and gathers neighbouring differences into runs that stay within
 * one row.
 */
#include "picture/cell_diff.h"

namespace host {

std::vector<CellRun> changed_runs(const CellGrid& before, const CellGrid& after) {
    std::vector<CellRun> runs;
    const bool same_size = before.cols == after.cols && before.rows == after.rows;
    for (int row = 0; row < after.rows; ++row) {
        if (!same_size) {
            runs.push_back({0, row, after.cols});
            continue;
        }
        for (int col = 0; col < after.cols; ++col) {
            if (before.at(col, row) == after.at(col, row)) continue;
            // Extends the last run only if it ends right here: changes in columns 4, 5 and 7 give
            // runs of length 2 and 1.
            if (!runs.empty() && runs.back().row == row && runs.back().col + runs.back().length == col)
                ++runs.back().length;
            else
                runs.push_back({col, row, 1});
        }
    }
    return runs;
}

}  // namespace host
