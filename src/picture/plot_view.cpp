/*
 * Maps plotter steps to dots and draws a whole drawing into a new grid. The points are gathered
 * into a box, fit_scale() turns the box and the room in dots into a fraction with offsets, and
 * dot_x() and dot_y() apply that scale to each point. render_plot() runs these steps in turn and
 * lets DotLayers set the dots and choose the glyphs.
 */
#include "picture/plot_view.h"

#include <algorithm>

#include "picture/dot_layers.h"

namespace host {

namespace {

// Exact in 64 bits for any drawing narrower than 2^50 steps (num is a dot
// count, a few thousand at most).
std::int64_t scaled(std::int64_t steps, const PlotScale& s) { return (steps * s.num + s.den / 2) / s.den; }

}  // namespace

// With num / den = 1 / 4, a point 6 steps right of low.x lands (6 + 2) / 4 = 2 dots right of left.
std::int64_t dot_x(std::int64_t x, const PlotScale& s) { return s.left + scaled(x - s.low.x, s); }
// Dot rows count down from the top; +Y goes up.
std::int64_t dot_y(std::int64_t y, const PlotScale& s) { return s.bottom - scaled(y - s.low.y, s); }

void PlotBounds::add(sim::Point p) {
    // The first point sets both corners; otherwise the default corners would be stretched into the
    // box as if they were points.
    if (empty) {
        low = high = p;
        empty = false;
        return;
    }
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
}

void PlotBounds::add(const PlotBounds& other) {
    // An empty box has no real corners to add.
    if (other.empty) return;
    add(other.low);
    add(other.high);
}

PlotBounds bounds_of(const ViewDrawing& drawing) {
    PlotBounds box;
    for (const ViewSegment& s : drawing.segments) {
        box.add(s.from);
        box.add(s.to);
    }
    if (drawing.pen) box.add(*drawing.pen);
    return box;
}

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
    return fit_scale(bounds_of(drawing), dots_x, dots_y);
}

std::optional<PlotScale> fit_scale(const PlotBounds& box, std::int64_t dots_x, std::int64_t dots_y) {
    if (box.empty || dots_x <= 0 || dots_y <= 0) return std::nullopt;

    PlotScale s;
    s.low = box.low;
    s.high = box.high;
    // The last dot stands for the far edge, so the room is one dot less.
    const std::int64_t room_x = dots_x - 1, room_y = dots_y - 1;
    const std::int64_t w = box.high.x - box.low.x, h = box.high.y - box.low.y;
    if (w == 0 && h == 0) {
        // A single point has no extent to divide by, so any ratio serves; the offsets below then
        // centre it.
        s.num = s.den = 1;
    } else if (h == 0 || (w != 0 && room_x * h <= room_y * w)) {
        // The width limits the scale when room_x / w <= room_y / h, compared by cross-multiplying
        // to stay in whole numbers. For 101 x 51 dots and a box of 200 x 50 steps, 100 * 50 <= 50
        // * 200, so the scale is 100 / 200 and the height takes 25 dots.
        s.num = room_x;
        s.den = w;
    } else {
        s.num = room_y;
        s.den = h;
    }
    s.left = (room_x - scaled(w, s)) / 2;
    const std::int64_t used_y = scaled(h, s);
    // Rows count downwards, so the lowest y sits below half the spare room plus the drawing's
    // height: with 50 of room and 25 used, row 12 + 25 = 37.
    s.bottom = (room_y - used_y) / 2 + used_y;
    return s;
}

PlotPicture render_plot(const ViewDrawing& drawing, int cols, int rows, CellFont font) {
    PlotPicture picture{CellGrid(cols, rows), std::nullopt};
    const std::int64_t dots_x = picture.grid.cols * dots_across(font),
                       dots_y = picture.grid.rows * dots_down(font);
    picture.scale = fit_scale(drawing, dots_x, dots_y);
    if (!picture.scale) return picture;

    DotLayers dots(picture.grid.cols, picture.grid.rows, font, *picture.scale);
    // One layer is enough for a picture drawn once; where strokes cross, the stronger ink wins
    // whatever their order.
    for (const ViewSegment& seg : drawing.segments) dots.line(DotLayer::done, seg);
    if (drawing.pen) dots.plot(DotLayer::moving, *drawing.pen, Ink::pen);
    for (int row = 0; row < picture.grid.rows; ++row)
        for (int col = 0; col < picture.grid.cols; ++col) picture.grid.at(col, row) = dots.cell(col, row);
    return picture;
}

}  // namespace host
