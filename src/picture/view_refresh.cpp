/*
 * Keeps a grid of what the terminal shows and turns changes of the model into the runs of cells to
 * redraw. update() first decides whether anything is due, then either lays the picture out afresh
 * and compares it with the old grid, or adds the new strokes to the kept dots and looks only at
 * the cells they touched. The seen counters record how much of the model the dots hold, so they
 * must move together with the dots.
 */
#include "picture/view_refresh.h"

#include <limits>

#include "picture/view_frame.h"

namespace host {

std::vector<CellRun> ViewRefresh::update(const PlotModel& model, const std::optional<ViewArea>& area,
                                         std::uint64_t now_ms) {
    if (!area) {
        // With whole_ set, the picture is laid out afresh once there is room again, whatever the
        // interval says.
        area_.reset();
        grid_ = CellGrid();
        dots_ = DotLayers();
        whole_ = true;
        return {};
    }
    const bool whole = whole_ || area != area_;
    const bool changed = model.version() != rendered_version_;
    const bool due = !rendered_ms_ || now_ms >= *rendered_ms_ + interval_ms_;
    if (!whole && !(changed && due)) return {};

    const std::optional<FrameInner> inner = frame_inner(area->cols, area->rows);
    const std::optional<PlotScale> scale =
        inner ? fit_scale(model.bounds(), std::int64_t{inner->cols} * dots_across(font_),
                          std::int64_t{inner->rows} * dots_down(font_))
              : std::nullopt;
    // Kept dots are of use only at the same scale, for the same job, and while the model can still
    // list every stroke answered since the last update; otherwise they are rebuilt.
    const bool relaid = whole || !scale || scale != scale_ || model.jobs() != jobs_seen_ ||
                        !model.keeps_answered_since(answered_seen_);
    std::vector<CellRun> runs;
    if (relaid) {
        // Moving grid_ away is fine because lay_out() assigns it anew on both of its paths.
        const CellGrid before = whole ? CellGrid() : std::move(grid_);
        lay_out(model, *area, scale);
        runs = changed_runs(before, grid_);
    } else {
        runs = draw_changes(model);
    }
    area_ = area;
    rendered_version_ = model.version();
    rendered_ms_ = now_ms;
    whole_ = false;
    return runs;
}

void ViewRefresh::lay_out(const PlotModel& model, const ViewArea& area,
                          const std::optional<PlotScale>& scale) {
    ++layouts_;
    scale_ = scale;
    jobs_seen_ = model.jobs();
    plans_seen_ = model.plans();
    answered_seen_ = model.answered();
    const std::optional<FrameInner> inner = frame_inner(area.cols, area.rows);
    if (!inner || !scale) {
        dots_ = DotLayers();
        grid_ = framed(CellGrid(), scale, area.cols, area.rows, font_);
        return;
    }
    dots_ = DotLayers(inner->cols, inner->rows, font_, *scale);
    draw_plan(model);
    model.done().for_each_segment(
        [&](const sim::Segment& s) { dots_.line(DotLayer::done, PlotModel::done_segment(s)); });
    draw_moving(model);
    // The loop below reads every cell anyway, so the changes noted so far need not be looked at
    // again by the next draw_changes().
    dots_.forget_changes();
    CellGrid drawing(inner->cols, inner->rows);
    for (int row = 0; row < drawing.rows; ++row)
        for (int col = 0; col < drawing.cols; ++col) drawing.at(col, row) = dots_.cell(col, row);
    grid_ = framed(drawing, scale, area.cols, area.rows, font_);
}

void ViewRefresh::draw_plan(const PlotModel& model) {
    dots_.clear(DotLayer::plan);
    model.planned().for_each_segment(
        [&](const sim::Segment& s) { dots_.line(DotLayer::plan, PlotModel::planned_segment(s)); });
    plans_seen_ = model.plans();
}

// What changes at every turn: the strokes under way and the pen's mark.
void ViewRefresh::draw_moving(const PlotModel& model) {
    dots_.clear(DotLayer::moving);
    model.for_each_under_way([&](const ViewSegment& s) { dots_.line(DotLayer::moving, s); });
    dots_.plot(DotLayer::moving, model.pen(), Ink::pen);
}

// Reached only when update() found a scale, which needs a frame_inner() for the area, so the
// dereference below has a value.
std::vector<CellRun> ViewRefresh::draw_changes(const PlotModel& model) {
    if (model.plans() != plans_seen_) draw_plan(model);
    model.for_each_answered_since(answered_seen_,
                                  [&](const ViewSegment& s) { dots_.line(DotLayer::done, s); });
    answered_seen_ = model.answered();
    draw_moving(model);
    // The drawing's cells sit inside the frame, which stays as it is.
    const FrameInner inner = *frame_inner(grid_.cols, grid_.rows);
    std::vector<CellRun> runs;
    dots_.take_changed([&](int col, int row) {
        const ViewCell cell = dots_.cell(col, row);
        // Dots count cells from the drawing's corner, the grid from the frame's, hence the offset.
        ViewCell& shown = grid_.at(col + inner.col, row + inner.row);
        if (cell == shown) return;
        shown = cell;
        const int at = col + inner.col, on = row + inner.row;
        // Neighbours that arrive left to right share a run: columns 5, 6 and 7 of row 3 become {5,
        // 3, 3}. Any other order still gives correct runs, only more of them.
        if (!runs.empty() && runs.back().row == on && runs.back().col + runs.back().length == at)
            ++runs.back().length;
        else
            runs.push_back({at, on, 1});
    });
    return runs;
}

std::uint64_t ViewRefresh::next_due_ms(const PlotModel& model) const {
    // A render at 1000 ms with an interval of 250 makes the next change due at 1250, the same
    // moment at which update() lets it through.
    if (!area_ || model.version() == rendered_version_) return std::numeric_limits<std::uint64_t>::max();
    return rendered_ms_ ? *rendered_ms_ + interval_ms_ : 0;
}

}  // namespace host
