/*
 * Builds the cell grid, writes text into it and dumps its rows as strings.
 */
#include "picture/cell_grid.h"

#include "pc/cp866.h"

namespace host {

CellGrid::CellGrid(int c, int r)
    : cols(c), rows(r), cells(static_cast<std::size_t>(c > 0 && r > 0 ? c * r : 0)) {
    // A grid without cells becomes 0 by 0, so the row and column loops do nothing.
    if (cells.empty()) cols = rows = 0;
}

std::string row_text(const CellGrid& grid, int row) {
    std::string out;
    for (int col = 0; col < grid.cols; ++col) pc::append_utf8(out, grid.at(col, row).glyph);
    return out;
}

std::string ink_text(const CellGrid& grid, int row) {
    // Indexed by the value of Ink, so the order must match the enum.
    static constexpr char letters[] = {' ', 't', 'p', 'd', 'P', 'f'};
    std::string out;
    for (int col = 0; col < grid.cols; ++col) out += letters[static_cast<int>(grid.at(col, row).ink)];
    return out;
}

void put_text(CellGrid& grid, int col, int row, const std::string& text, Ink ink) {
    if (row < 0 || row >= grid.rows) return;
    // Decoding moves `at` on by a whole character, while `col` counts cells.
    for (std::size_t at = 0; at < text.size(); ++col) {
        const char32_t c = pc::cp866_detail::decode_utf8(text.data(), text.size(), at);
        if (col >= 0 && col < grid.cols) grid.at(col, row) = {c, ink};
    }
}

}  // namespace host
