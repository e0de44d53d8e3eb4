#include "picture/run_view.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "dryrun/dry_run.h"
#include "picture/view_window.h"
#include "process/monotonic_time.h"
#include "process/timing.h"

namespace host {

bool RunView::draw(std::uint64_t now_ms) {
    const bool plan = take_plan();
    if (!shown_ || !terminal_.active()) return plan;
    // A new size clears the terminal: the picture goes on it afresh.
    if (terminal_.resizes() != resizes_seen_) {
        resizes_seen_ = terminal_.resizes();
        refresh_.invalidate();
    }
    const std::uint64_t started_ns = monotonic_ns();
    const std::vector<CellRun> runs = refresh_.update(model_, terminal_view_area(), now_ms);
    if (refresh_.area()) draw_view_cells(refresh_.grid(), runs, *refresh_.area(), terminal_);
    if (!runs.empty()) pace_renders(monotonic_ns() - started_ns);
    return plan;
}

// At most a fiftieth of the time goes to the picture.
void RunView::pace_renders(std::uint64_t render_ns) {
    refresh_.set_interval_ms(
        std::max<std::uint64_t>(view_interval_ms, render_ns * picture_time_share / 1'000'000));
}

int RunView::wait_ms(std::uint64_t now_ms) const {
    if (!shown_) return -1;
    const std::uint64_t due = refresh_.next_due_ms(model_);
    if (due == std::numeric_limits<std::uint64_t>::max()) return -1;
    // Rounded up, so that the wait never ends just before the change is due.
    return static_cast<int>(std::min<std::uint64_t>(due > now_ms ? due - now_ms + 1 : 0, INT32_MAX));
}

// The dry run counts from the origin; the job from where the pen stood.
bool RunView::take_plan() {
    if (!dry_run_ || dry_run_->poll() != DryRunState::done) return false;
    std::optional<std::string> plan = dry_run_->take_plan_bytes();
    if (!plan) return false;
    model_.set_planned(sim::StrokeStream::of_bytes(std::move(*plan), model_.job_origin()));
    return true;
}

}  // namespace host
