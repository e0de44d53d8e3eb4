// The dots of the picture of the plot at one scale, in layers drawn apart
// and seen as one: the strokes still to come, the strokes done, and what
// changes at every turn (the strokes under way and the pen). Each dot shows
// the strongest ink any layer has there, and the cells whose dots were drawn
// since they were last looked at are told apart, so that a new stroke costs
// only its own dots and cells.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture/plot_view.h"

namespace host {

enum class DotLayer : std::uint8_t { plan, done, moving };

class DotLayers {
public:
    DotLayers() = default;
    // Blank dots for `cols` x `rows` cells of `font`, at `scale`.
    DotLayers(int cols, int rows, CellFont font, const PlotScale& scale);

    // The segment walked dot by dot (Bresenham) into `layer`, both ends
    // included, each dot keeping the stronger ink.
    void line(DotLayer layer, const ViewSegment& segment);
    // One dot, in steps.
    void plot(DotLayer layer, sim::Point p, Ink ink);
    // Blanks a whole layer.
    void clear(DotLayer layer);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    // A cell as its dots show it.
    ViewCell cell(int col, int row) const;

    // Calls f(col, row) for every cell whose dots were drawn or blanked
    // since the last call, row by row, and forgets them.
    template <class F>
    void take_changed(F f) {
        for (int row = 0; row < rows_; ++row)
            for (int col = 0; col < cols_; ++col) {
                std::uint8_t& changed = changed_[index(col, row)];
                if (!changed) continue;
                changed = 0;
                f(col, row);
            }
    }
    // Forgets the changes without telling them (every cell is drawn anyway).
    void forget_changes();

private:
    void set(DotLayer layer, std::int64_t x, std::int64_t y, Ink ink);
    std::size_t index(int col, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
               static_cast<std::size_t>(col);
    }

    int cols_ = 0, rows_ = 0;
    CellFont font_ = CellFont::braille;
    PlotScale scale_;
    std::int64_t dots_x_ = 0, dots_y_ = 0;
    std::array<std::vector<Ink>, 3> inks_;  // by layer, row by row
    std::vector<std::uint8_t> changed_;     // by cell
    // The dots of the moving layer that are not blank, to blank them again.
    std::vector<std::size_t> moving_dots_;
};

}  // namespace host
