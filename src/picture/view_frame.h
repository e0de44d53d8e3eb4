// The picture of the plot as the terminal shows it: the rendered drawing in
// a frame, and under it a scale bar in steps and the drawing's extent.
#pragma once

#include <optional>
#include <string>

#include "picture/plot_view.h"

namespace host {

// A bar of `cells` cells that stands for `steps` steps.
struct ScaleBar {
    int cells = 0;
    std::int64_t steps = 0;
    bool operator==(const ScaleBar&) const = default;
};

// The longest bar of 1, 2 or 5 times a power of ten steps that is at least
// two cells (its two ends) and at most `most_cells` long, rounded to the
// nearest cell; none for a drawing of a single point.
std::optional<ScaleBar> scale_bar(const PlotScale& scale, CellFont font, int most_cells);

// "├────┤ 500 steps".
std::string scale_bar_text(const ScaleBar& bar);
// "12345 × 6789 steps": the drawing's width and height.
std::string extent_text(const PlotScale& scale);

// Where the drawing goes in a picture of `cols` x `rows` cells: its top
// left cell and its size; none when there is no room for a frame around at
// least one cell.
struct FrameInner {
    int col = 0;
    int row = 0;
    int cols = 0;
    int rows = 0;
};
std::optional<FrameInner> frame_inner(int cols, int rows);

// The picture of `cols` x `rows` cells around `drawing` (rendered in the
// frame_inner() size at `scale`): the frame, and under it the scale.
CellGrid framed(const CellGrid& drawing, const std::optional<PlotScale>& scale, int cols, int rows,
                CellFont font);

// The whole picture in `cols` x `rows` cells: a frame around the drawing and
// a row under it for the scale; blank when there is no room for a frame
// around at least one cell.
CellGrid frame_view(const ViewDrawing& drawing, int cols, int rows, CellFont font);

}  // namespace host
