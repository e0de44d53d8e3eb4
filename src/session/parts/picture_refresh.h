// The picture of the plot beside the screen, as the session drives it: its
// model hears of the link (at the pipeline's picture stage), the picture is
// drawn after the terminal, and the menu's wait for a key wakes in time for
// a redraw that is due.
#pragma once

#include <functional>

#include "dryrun/dry_run.h"
#include "picture/run_view.h"
#include "process/monotonic_time.h"
#include "session/parts/session_part.h"
#include "terminal/operator_terminal.h"

namespace host {

class PictureRefresh : public SessionPart {
public:
    // Not `shown` (--no-view), only the strokes still to come are kept, for the SVG.
    PictureRefresh(CellFont font, OperatorTerminal& terminal, DryRun* dry_run, HostTime& time,
                   bool shown = true)
        : view_(font, terminal, dry_run, shown), time_(time) {}

    pc::LinkObserver& observer() { return view_.observer(); }
    // The strokes still to come, as the SVG draws them: empty when none.
    const sim::StrokeStream& planned() const { return view_.planned(); }
    // Called when the strokes still to come have just arrived.
    std::function<void()> on_plan;

    void drawn() override;
    int wait_ms() override;

private:
    std::uint64_t now_ms() { return time_.now_us() / 1000; }

    RunView view_;
    HostTime& time_;
};

}  // namespace host
