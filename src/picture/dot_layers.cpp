/*
 * Holds one ink per dot for each layer and turns the dots into character cells. line() and plot()
 * map steps to dots through the scale and hand them to set(), which keeps the stronger ink and
 * marks the dot's cell as changed. cell() reads the layers back, takes the strongest ink at each
 * dot and picks a glyph from the dots that are not blank. All of this compares Ink values by size,
 * so the order of the enumerators matters, with none as the lowest.
 */
#include "picture/dot_layers.h"

#include <algorithm>
#include <cstdlib>

namespace host {

namespace {

constexpr char32_t braille_blank = U'\u2800';
constexpr char32_t upper_half = U'\u2580';
constexpr char32_t lower_half = U'\u2584';
constexpr char32_t full_block = U'\u2588';

// Braille dot bits by dot row (0..3) and column (0..1) within a cell.
constexpr std::uint8_t braille_bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

constexpr std::size_t layer_count = 3;

std::size_t layer_index(DotLayer layer) { return static_cast<std::size_t>(layer); }

}  // namespace

// Negative sizes become 0, and the dot counts are worked out from these clamped members, which the
// class declares before them.
DotLayers::DotLayers(int cols, int rows, CellFont font, const PlotScale& scale)
    : cols_(std::max(cols, 0)),
      rows_(std::max(rows, 0)),
      font_(font),
      scale_(scale),
      dots_x_(std::int64_t{cols_} * dots_across(font)),
      dots_y_(std::int64_t{rows_} * dots_down(font)),
      changed_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0) {
    for (std::vector<Ink>& inks : inks_) inks.assign(static_cast<std::size_t>(dots_x_ * dots_y_), Ink::none);
}

void DotLayers::set(DotLayer layer, std::int64_t x, std::int64_t y, Ink ink) {
    // Dots off the picture are dropped here, so line() and plot() need no clipping of their own.
    if (x < 0 || y < 0 || x >= dots_x_ || y >= dots_y_) return;
    const auto at = static_cast<std::size_t>(y * dots_x_ + x);
    Ink& dot = inks_[layer_index(layer)][at];
    // An equal or weaker ink leaves the cell unmarked, so going over a stroke again causes no
    // redraw.
    if (ink <= dot) return;
    // Must come before the dot is overwritten: the step from none to an ink is what puts a dot in
    // the list once, however often it is strengthened later.
    if (layer == DotLayer::moving && dot == Ink::none) moving_dots_.push_back(at);
    dot = ink;
    // In braille, dot (5, 9) lies in cell (5 / 2, 9 / 4) = (2, 2).
    changed_[index(static_cast<int>(x / dots_across(font_)), static_cast<int>(y / dots_down(font_)))] = 1;
}

void DotLayers::plot(DotLayer layer, sim::Point p, Ink ink) {
    set(layer, dot_x(p.x, scale_), dot_y(p.y, scale_), ink);
}

void DotLayers::line(DotLayer layer, const ViewSegment& segment) {
    std::int64_t x0 = dot_x(segment.from.x, scale_), y0 = dot_y(segment.from.y, scale_);
    const std::int64_t x1 = dot_x(segment.to.x, scale_), y1 = dot_y(segment.to.y, scale_);
    // dy is kept negative, so one error term serves both axes. From (0, 0) to (3, 1) the error
    // starts at 3 - 1 = 2 and the walk sets (0, 0), (1, 0), (2, 1) and (3, 1).
    const std::int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const std::int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    std::int64_t error = dx + dy;
    for (;;) {
        set(layer, x0, y0, segment.ink);
        if (x0 == x1 && y0 == y1) return;
        // Taken once, before either step, so that both tests see the same error and a diagonal
        // step can move x and y together.
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void DotLayers::clear(DotLayer layer) {
    std::vector<Ink>& inks = inks_[layer_index(layer)];
    // The listed dots are the ones not blank in this layer, so blanking costs as much as was
    // drawn, not the whole picture.
    if (layer == DotLayer::moving) {
        for (const std::size_t at : moving_dots_) {
            inks[at] = Ink::none;
            const auto x = static_cast<std::int64_t>(at) % dots_x_,
                       y = static_cast<std::int64_t>(at) / dots_x_;
            changed_[index(static_cast<int>(x / dots_across(font_)),
                           static_cast<int>(y / dots_down(font_)))] = 1;
        }
        moving_dots_.clear();
        return;
    }
    std::fill(inks.begin(), inks.end(), Ink::none);
    // No list is kept for the other layers, so every cell counts as changed, even one that had no
    // dot there.
    std::fill(changed_.begin(), changed_.end(), 1);
}

void DotLayers::forget_changes() { std::fill(changed_.begin(), changed_.end(), 0); }

ViewCell DotLayers::cell(int col, int row) const {
    const std::int64_t across = dots_across(font_), down = dots_down(font_);
    const std::int64_t x = col * across, y = row * down;
    const auto ink_at = [&](std::int64_t dx, std::int64_t dy) {
        const auto at = static_cast<std::size_t>((y + dy) * dots_x_ + x + dx);
        Ink ink = Ink::none;
        for (std::size_t layer = 0; layer < layer_count; ++layer) ink = std::max(ink, inks_[layer][at]);
        return ink;
    };
    ViewCell cell;
    if (font_ == CellFont::half_blocks) {
        const Ink upper = ink_at(0, 0), lower = ink_at(0, 1);
        static constexpr char32_t glyphs[2][2] = {{U' ', lower_half}, {upper_half, full_block}};
        return {glyphs[upper != Ink::none][lower != Ink::none], std::max(upper, lower)};
    }
    unsigned bits = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) {
            const Ink ink = ink_at(c, r);
            if (ink == Ink::none) continue;
            bits |= braille_bit[r][c];
            cell.ink = std::max(cell.ink, ink);
        }
    // The braille block is laid out by dot bits: top left 0x01 and bottom right 0x80 give U+2881.
    // With no bits the cell keeps its default glyph.
    if (bits) cell.glyph = braille_blank + bits;
    return cell;
}

}  // namespace host
