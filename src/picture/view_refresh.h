// When the picture of the plot is drawn again, and what of it: it is
// updated when the model changed, at most once an interval, so that a
// plot's many small motions cost the terminal a few updates a second; and
// only the cells that differ from what the terminal shows are given out.
// The picture is drawn whole only when its layout or its scale changes (a
// new size, a drawing grown past its box, a new job); otherwise each stroke
// answered is put into its dots once, and only the cells it touched, and
// those of the strokes under way and the pen, are looked at again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "picture/cell_diff.h"
#include "picture/dot_layers.h"
#include "picture/plot_model.h"
#include "picture/view_layout.h"
#include "process/timing.h"

namespace host {

class ViewRefresh {
public:
    explicit ViewRefresh(CellFont font, std::uint64_t interval_ms = view_interval_ms)
        : font_(font), interval_ms_(interval_ms) {}

    // The cells to draw now, of grid(), for the picture in `area` (none: the
    // terminal has no room for it, and nothing is drawn). A new area, or
    // one after invalidate(), is drawn whole at once; a change of the model
    // waits until the interval since the last render has passed.
    std::vector<CellRun> update(const PlotModel& model, const std::optional<ViewArea>& area,
                                std::uint64_t now_ms);
    // The least time between two renders from now on.
    void set_interval_ms(std::uint64_t interval_ms) { interval_ms_ = interval_ms; }
    // The terminal was cleared: everything is drawn again at the next update.
    void invalidate() { whole_ = true; }
    // When a change held back by the interval is due; UINT64_MAX when none
    // waits (the main loop may then sleep until input).
    std::uint64_t next_due_ms(const PlotModel& model) const;

    // What the terminal shows (or is about to) in the area.
    const CellGrid& grid() const { return grid_; }
    const std::optional<ViewArea>& area() const { return area_; }
    // How many times the picture has been drawn whole.
    std::uint64_t layouts() const { return layouts_; }

private:
    // Draws every layer afresh at `scale` into a new grid of `area`.
    void lay_out(const PlotModel& model, const ViewArea& area, const std::optional<PlotScale>& scale);
    // Puts what changed into the dots; the runs of cells that differ.
    std::vector<CellRun> draw_changes(const PlotModel& model);
    void draw_moving(const PlotModel& model);
    void draw_plan(const PlotModel& model);

    CellFont font_;
    std::uint64_t interval_ms_;
    CellGrid grid_;
    std::optional<ViewArea> area_;
    std::optional<std::uint64_t> rendered_version_;
    std::optional<std::uint64_t> rendered_ms_;
    bool whole_ = true;
    // The dots behind the grid's drawing, at the scale it was laid out
    // with, and what of the model they hold.
    std::optional<PlotScale> scale_;
    DotLayers dots_;
    std::uint64_t jobs_seen_ = 0;
    std::uint64_t plans_seen_ = 0;
    std::uint64_t answered_seen_ = 0;
    std::uint64_t layouts_ = 0;
};

}  // namespace host
