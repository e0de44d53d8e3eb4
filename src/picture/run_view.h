// The picture of the plot on a run's terminal: the host's model of the
// plotter, which hears of the link as an observer, the dry run's strokes
// laid under it as the strokes still to come, and the drawing of what
// changed beside or below the screen. The terminal shows the screen as it
// always does; the picture only takes the room around it.
#pragma once

#include <cstdint>

#include "picture/plot_model.h"
#include "picture/view_refresh.h"
#include "sim/stroke_stream.h"
#include "terminal/operator_terminal.h"

namespace host {

class DryRun;

class RunView {
public:
    // `font` as cell_font_for() picks it for the terminal; the strokes still
    // to come from `dry_run`, if any. Not `shown` (--no-view), it draws
    // nothing: it keeps the model and the strokes still to come for the SVG.
    RunView(CellFont font, OperatorTerminal& terminal, DryRun* dry_run, bool shown = true)
        : refresh_(font), terminal_(terminal), dry_run_(dry_run), shown_(shown) {}

    // To be told of the link (it passes nothing on).
    pc::LinkObserver& observer() { return model_; }
    const PlotModel& model() const { return model_; }

    // A turn of the main loop, after the screen is drawn: takes the dry
    // run's strokes once they are there and draws what is due of the
    // picture. True when the strokes still to come have just arrived.
    bool draw(std::uint64_t now_ms);
    // How long the main loop may sleep before the picture wants drawing:
    // -1 when nothing waits.
    int wait_ms(std::uint64_t now_ms) const;
    // The strokes still to come, as the SVG draws them: empty when none.
    const sim::StrokeStream& planned() const { return model_.planned(); }

private:
    bool take_plan();

    // A drawing so large that rendering it takes long is rendered less
    // often, so that the picture never takes more than a small share of
    // the CPU.
    void pace_renders(std::uint64_t render_ns);

    PlotModel model_;
    ViewRefresh refresh_;
    OperatorTerminal& terminal_;
    DryRun* dry_run_;
    bool shown_;
    std::uint64_t resizes_seen_ = 0;
};

}  // namespace host
