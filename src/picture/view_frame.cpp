/*
 * Sets a rendered drawing inside a box-drawing frame, with a line below for a scale bar and the
 * drawing's extent. frame_view() asks frame_inner() for the room left inside, renders the drawing
 * at that size and passes it to framed(), which copies the cells in, then adds the frame and the
 * scale line. Both use frame_inner(), so the rendered size and the place it is copied to agree.
 */
#include "picture/view_frame.h"

#include <algorithm>

namespace host {

namespace {

// Rows the frame and the scale take beyond the drawing, and columns.
constexpr int extra_rows = 3;
// One column for each side of the frame; the three rows are its top, its bottom and the scale
// line.
constexpr int extra_cols = 2;
// The bar takes at most this share of the drawing's width.
constexpr int bar_share = 3;

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// `bottom` is the row of the lower border, not the grid's last row, which is left to the scale.
void put_frame(CellGrid& grid, int bottom) {
    const int inner = grid.cols - 2;
    put_text(grid, 0, 0, "┌" + repeated("─", inner) + "┐", Ink::frame);
    for (int row = 1; row < bottom; ++row) {
        put_text(grid, 0, row, "│", Ink::frame);
        put_text(grid, grid.cols - 1, row, "│", Ink::frame);
    }
    put_text(grid, 0, bottom, "└" + repeated("─", inner) + "┘", Ink::frame);
}

// Text width in cells: every character here takes one.
int cells_of(const std::string& text) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "×", two bytes long,
    // counts as one cell.
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void put_scale(CellGrid& grid, const std::optional<PlotScale>& scale, CellFont font) {
    if (!scale) return;
    const int row = grid.rows - 1;
    std::string left;
    if (const auto bar = scale_bar(*scale, font, (grid.cols - extra_cols) / bar_share))
        left = scale_bar_text(*bar);
    const std::string right = extent_text(*scale);
    if (cells_of(left) <= grid.cols) put_text(grid, 0, row, left, Ink::frame);
    const int right_at = grid.cols - cells_of(right);
    // The extent gives way to the bar: it is left out unless two cells stay free between them.
    // Without a bar, `left` is empty and counts as 0 cells.
    if (right_at >= cells_of(left) + 2) put_text(grid, right_at, row, right, Ink::frame);
}

}  // namespace

std::optional<ScaleBar> scale_bar(const PlotScale& scale, CellFont font, int most_cells) {
    if (scale.low == scale.high) return std::nullopt;
    // A cell is dots_across() dots wide, so the division goes straight from steps to cells.
    const std::int64_t den = scale.den * dots_across(font);
    const auto cells_for = [&](std::int64_t steps) { return (steps * scale.num + den / 2) / den; };
    std::optional<ScaleBar> best;
    // Stops before a bar could pass the widest drawing the plotter makes.
    for (std::int64_t decade = 1; decade <= 1'000'000'000; decade *= 10) {
        // Lengths rise as 1, 2, 5, 10, 20 and so on, so the first one too wide ends the search and
        // the last that fitted is returned. At 1 dot per 10 steps in braille with 26 cells at
        // most, 500 steps take 25 cells and 1000 would take 50, so the bar stands for 500.
        for (const std::int64_t m : {1, 2, 5}) {
            const std::int64_t cells = cells_for(m * decade);
            if (cells > most_cells) return best;
            // Two cells are the least a bar can have, one for each end mark; scale_bar_text()
            // subtracts them from the length.
            if (cells >= 2) best = ScaleBar{static_cast<int>(cells), m * decade};
        }
    }
    return best;
}

std::string scale_bar_text(const ScaleBar& bar) {
    return "├" + repeated("─", bar.cells - 2) + "┤ " + std::to_string(bar.steps) + " steps";
}

std::string extent_text(const PlotScale& scale) {
    return std::to_string(scale.high.x - scale.low.x) + " × " + std::to_string(scale.high.y - scale.low.y) +
           " steps";
}

std::optional<FrameInner> frame_inner(int cols, int rows) {
    // At least one cell must remain for the drawing, so the smallest framed view is 3 x 4 cells.
    if (cols < extra_cols + 1 || rows < extra_rows + 1) return std::nullopt;
    return FrameInner{1, 1, cols - extra_cols, rows - extra_rows};
}

CellGrid framed(const CellGrid& drawing, const std::optional<PlotScale>& scale, int cols, int rows,
                CellFont font) {
    CellGrid grid(cols, rows);
    const std::optional<FrameInner> inner = frame_inner(cols, rows);
    if (!inner) return grid;
    // The smaller of both sizes bounds the copy, so a drawing made for another size is cut off
    // rather than written over the edge.
    for (int row = 0; row < std::min(drawing.rows, inner->rows); ++row)
        for (int col = 0; col < std::min(drawing.cols, inner->cols); ++col)
            grid.at(col + inner->col, row + inner->row) = drawing.at(col, row);
    put_frame(grid, rows - 2);
    put_scale(grid, scale, font);
    return grid;
}

CellGrid frame_view(const ViewDrawing& drawing, int cols, int rows, CellFont font) {
    const std::optional<FrameInner> inner = frame_inner(cols, rows);
    if (!inner) return CellGrid(cols, rows);
    const PlotPicture picture = render_plot(drawing, inner->cols, inner->rows, font);
    return framed(picture.grid, picture.scale, cols, rows, font);
}

}  // namespace host
