// A rectangle of terminal cells for the picture of the plot beside the
// screen: each cell a Unicode character and the kind of ink it is drawn in,
// which the front end turns into a colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// What a cell shows. A cell that several strokes touch takes the strongest,
// in this order: the pen's position over drawn strokes over strokes still to
// come over travel, so that what the plotter has done is never hidden by
// what it will do. The frame and the scale never share a cell with strokes.
enum class Ink : std::uint8_t { none, travel, planned, drawn, pen, frame };

struct ViewCell {
    char32_t glyph = U' ';
    Ink ink = Ink::none;
    bool operator==(const ViewCell&) const = default;
};

struct CellGrid {
    int cols = 0;
    int rows = 0;
    std::vector<ViewCell> cells;  // row by row, top row first

    CellGrid() = default;
    CellGrid(int c, int r);
    ViewCell& at(int col, int row) { return cells[index(col, row)]; }
    const ViewCell& at(int col, int row) const { return cells[index(col, row)]; }
    bool operator==(const CellGrid&) const = default;

private:
    std::size_t index(int col, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col);
    }
};

// A row's characters as UTF-8, for tests and text dumps of the picture.
std::string row_text(const CellGrid& grid, int row);
// A row's inks as letters: ' ' none, 't' travel, 'p' planned, 'd' drawn,
// 'P' pen, 'f' frame.
std::string ink_text(const CellGrid& grid, int row);
// Writes `text` (UTF-8) into row `row` from column `col`, in `ink`, cut at
// the grid's edge.
void put_text(CellGrid& grid, int col, int row, const std::string& text, Ink ink);

}  // namespace host
