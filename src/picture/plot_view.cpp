#include "picture/plot_view.h"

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

// The dots of the picture, each with the strongest ink that touched it.
class DotCanvas {
public:
    DotCanvas(std::int64_t w, std::int64_t h)
        : w_(w), h_(h), inks_(static_cast<std::size_t>(w * h), Ink::none) {}

    void plot(std::int64_t x, std::int64_t y, Ink ink) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Ink& dot = inks_[static_cast<std::size_t>(y * w_ + x)];
        dot = std::max(dot, ink);
    }

    // Bresenham's walk from one dot to the other, both ends included.
    void line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Ink ink) {
        const std::int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const std::int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        std::int64_t error = dx + dy;
        for (;;) {
            plot(x0, y0, ink);
            if (x0 == x1 && y0 == y1) return;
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

    Ink at(std::int64_t x, std::int64_t y) const { return inks_[static_cast<std::size_t>(y * w_ + x)]; }

private:
    std::int64_t w_, h_;
    std::vector<Ink> inks_;
};

struct Box {
    sim::Point low, high;
    bool empty = true;
    void add(sim::Point p) {
        if (empty) {
            low = high = p;
            empty = false;
            return;
        }
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
};

// Exact in 64 bits for any drawing narrower than 2^50 steps (num is a dot
// count, a few thousand at most).
std::int64_t scaled(std::int64_t steps, const PlotScale& s) { return (steps * s.num + s.den / 2) / s.den; }

std::int64_t dot_x(std::int64_t x, const PlotScale& s) { return s.left + scaled(x - s.low.x, s); }
// Dot rows count down from the top; +Y goes up.
std::int64_t dot_y(std::int64_t y, const PlotScale& s) { return s.bottom - scaled(y - s.low.y, s); }

ViewCell braille_cell(const DotCanvas& dots, std::int64_t x, std::int64_t y) {
    ViewCell cell;
    unsigned bits = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) {
            const Ink ink = dots.at(x + c, y + r);
            if (ink == Ink::none) continue;
            bits |= braille_bit[r][c];
            cell.ink = std::max(cell.ink, ink);
        }
    if (bits) cell.glyph = braille_blank + bits;
    return cell;
}

ViewCell half_block_cell(const DotCanvas& dots, std::int64_t x, std::int64_t y) {
    const Ink upper = dots.at(x, y), lower = dots.at(x, y + 1);
    static constexpr char32_t glyphs[2][2] = {{U' ', lower_half}, {upper_half, full_block}};
    return {glyphs[upper != Ink::none][lower != Ink::none], std::max(upper, lower)};
}

}  // namespace

std::vector<ViewSegment> view_segments(const std::vector<sim::Segment>& segments, Ink drawing_ink,
                                       sim::Point offset) {
    const auto moved = [&](sim::Point p) { return sim::Point{p.x + offset.x, p.y + offset.y}; };
    std::vector<ViewSegment> out;
    out.reserve(segments.size());
    for (const sim::Segment& s : segments)
        out.push_back({moved(s.from), moved(s.to), s.drawn ? drawing_ink : Ink::travel});
    return out;
}

int dots_across(CellFont font) { return font == CellFont::braille ? 2 : 1; }
int dots_down(CellFont font) { return font == CellFont::braille ? 4 : 2; }

std::optional<PlotScale> fit_scale(const ViewDrawing& drawing, std::int64_t dots_x, std::int64_t dots_y) {
    Box box;
    for (const ViewSegment& s : drawing.segments) {
        box.add(s.from);
        box.add(s.to);
    }
    if (drawing.pen) box.add(*drawing.pen);
    if (box.empty || dots_x <= 0 || dots_y <= 0) return std::nullopt;

    PlotScale s;
    s.low = box.low;
    s.high = box.high;
    // The last dot stands for the far edge, so the room is one dot less.
    const std::int64_t room_x = dots_x - 1, room_y = dots_y - 1;
    const std::int64_t w = box.high.x - box.low.x, h = box.high.y - box.low.y;
    if (w == 0 && h == 0) {
        s.num = s.den = 1;
    } else if (h == 0 || (w != 0 && room_x * h <= room_y * w)) {
        s.num = room_x;
        s.den = w;
    } else {
        s.num = room_y;
        s.den = h;
    }
    s.left = (room_x - scaled(w, s)) / 2;
    const std::int64_t used_y = scaled(h, s);
    s.bottom = (room_y - used_y) / 2 + used_y;
    return s;
}

PlotPicture render_plot(const ViewDrawing& drawing, int cols, int rows, CellFont font) {
    PlotPicture picture{CellGrid(cols, rows), std::nullopt};
    const std::int64_t across = dots_across(font), down = dots_down(font);
    const std::int64_t dots_x = picture.grid.cols * across, dots_y = picture.grid.rows * down;
    picture.scale = fit_scale(drawing, dots_x, dots_y);
    if (!picture.scale) return picture;
    const PlotScale& s = *picture.scale;

    DotCanvas dots(dots_x, dots_y);
    for (const ViewSegment& seg : drawing.segments)
        dots.line(dot_x(seg.from.x, s), dot_y(seg.from.y, s), dot_x(seg.to.x, s), dot_y(seg.to.y, s),
                  seg.ink);
    if (drawing.pen) dots.plot(dot_x(drawing.pen->x, s), dot_y(drawing.pen->y, s), Ink::pen);

    for (int row = 0; row < picture.grid.rows; ++row)
        for (int col = 0; col < picture.grid.cols; ++col)
            picture.grid.at(col, row) = font == CellFont::braille
                                            ? braille_cell(dots, col * across, row * down)
                                            : half_block_cell(dots, col * across, row * down);
    return picture;
}

}  // namespace host
