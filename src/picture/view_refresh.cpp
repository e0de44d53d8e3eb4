#include "picture/view_refresh.h"

#include <limits>

#include "picture/view_frame.h"

namespace host {

std::vector<CellRun> ViewRefresh::update(const PlotModel& model, const std::optional<ViewArea>& area,
                                         std::uint64_t now_ms) {
    if (!area) {
        area_.reset();
        grid_ = CellGrid();
        whole_ = true;
        return {};
    }
    const bool whole = whole_ || area != area_;
    const bool changed = model.version() != rendered_version_;
    const bool due = !rendered_ms_ || now_ms >= *rendered_ms_ + interval_ms_;
    if (!whole && !(changed && due)) return {};

    CellGrid next = frame_view(model.view(), area->cols, area->rows, font_);
    std::vector<CellRun> runs = changed_runs(whole ? CellGrid() : grid_, next);
    grid_ = std::move(next);
    area_ = area;
    rendered_version_ = model.version();
    rendered_ms_ = now_ms;
    whole_ = false;
    return runs;
}

std::uint64_t ViewRefresh::next_due_ms(const PlotModel& model) const {
    if (!area_ || model.version() == rendered_version_) return std::numeric_limits<std::uint64_t>::max();
    return rendered_ms_ ? *rendered_ms_ + interval_ms_ : 0;
}

}  // namespace host
