#include "session/parts/pause.h"

#include <string>

#include "session/host_frames.h"
#include "session/parts/device_hold.h"

namespace host {

void Pause::frame_start() {
    if (run_.state == RunState::pause_asked) hold();
}

// The pen is raised with the frame the job raises it with before travel,
// and put back as the job sets it down, with the free frame and its settle.
void Pause::hold() {
    run_.state = RunState::command;
    Report& report = run_.report;
    report.trace("paused by the operator");
    report.headless("paused after frame " + std::to_string(run_.status.counts().frames));
    const bool lifted = run_.pen.pen_down() && !run_.line.line->gone();
    if (lifted) {
        report.trace("host: pen up for the pause");
        run_.frames.pen_up();
    }
    report.flush_trace();
    const std::string reason = pause_reason_text;
    const HoldEnd end = run_.hold.hold(reason, [this, &reason] {
        if (device_) device_->watch(run_.hold, reason);
    });
    // A device pulled during the pause is taken up again, or waited for,
    // before the pen goes down on it.
    if (device_) device_->watched(end);
    if (end == HoldEnd::abort) run_.control.end_command();
    if (lifted) {
        report.trace("host: pen down after the pause");
        run_.frames.pen_down();
    }
    report.trace("continued");
    report.headless("continued");
}

}  // namespace host
