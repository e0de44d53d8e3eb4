// Renders a drawing of the plotter, in steps, into terminal cells: braille
// (2 x 4 dots a cell) or half blocks (1 x 2), scaled to fit with its aspect
// kept and +Y up. A terminal cell is about twice as tall as it is wide, so
// both kinds of dot are about square and one scale serves both axes.
#pragma once

#include <optional>
#include <vector>

#include "picture/cell_grid.h"
#include "sim/controller.h"

namespace host {

struct ViewSegment {
    sim::Point from;
    sim::Point to;
    Ink ink = Ink::drawn;  // travel, planned or drawn
    bool operator==(const ViewSegment&) const = default;
};

struct ViewDrawing {
    std::vector<ViewSegment> segments;
    std::optional<sim::Point> pen;  // marked when known
};

// A controller's record as strokes to render: those made with the pen on
// the paper in `drawing_ink`, moves as travel, each moved by `offset`.
std::vector<ViewSegment> view_segments(const std::vector<sim::Segment>& segments, Ink drawing_ink,
                                       sim::Point offset = {});

enum class CellFont { braille, half_blocks };

// Dots of one cell across and down.
int dots_across(CellFont font);
int dots_down(CellFont font);

// How steps map to dots: dot = offset + (steps - low) * num / den, rounded
// to the nearest, with dot rows counted downwards from the top.
struct PlotScale {
    sim::Point low;        // the drawing's lowest x and y
    sim::Point high;       // and highest
    std::int64_t num = 1;  // dots per step, as a fraction
    std::int64_t den = 1;
    std::int64_t left = 0;    // dot column of x = low.x
    std::int64_t bottom = 0;  // dot row of y = low.y
    bool operator==(const PlotScale&) const = default;
};

// The dot column of x and the dot row of y.
std::int64_t dot_x(std::int64_t x, const PlotScale& s);
std::int64_t dot_y(std::int64_t y, const PlotScale& s);

// The box around the points of a drawing.
struct PlotBounds {
    sim::Point low;
    sim::Point high;
    bool empty = true;
    void add(sim::Point p);
    void add(const PlotBounds& other);
    bool operator==(const PlotBounds&) const = default;
};

// The box around every segment of `drawing` and its pen.
PlotBounds bounds_of(const ViewDrawing& drawing);

// The scale that fits `drawing` into `dots_x` x `dots_y` dots, centred;
// nullopt for an empty drawing.
std::optional<PlotScale> fit_scale(const ViewDrawing& drawing, std::int64_t dots_x, std::int64_t dots_y);
// The same for a drawing of these bounds.
std::optional<PlotScale> fit_scale(const PlotBounds& bounds, std::int64_t dots_x, std::int64_t dots_y);

struct PlotPicture {
    CellGrid grid;
    std::optional<PlotScale> scale;
};

// The drawing in `cols` x `rows` cells. Every segment is walked dot by dot
// (Bresenham); the pen's dot goes on last.
PlotPicture render_plot(const ViewDrawing& drawing, int cols, int rows, CellFont font);

}  // namespace host
