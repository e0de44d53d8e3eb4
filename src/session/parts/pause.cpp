#include "session/parts/pause.h"

#include <string>

#include "board/steps.h"
#include "line/stop_frame.h"
#include "plotter/link.h"
#include "session/parts/device_hold.h"

namespace host {

void Pause::frame_start() {
    if (run_.state == RunState::pause_asked) hold();
}

// The pen is raised with the frame the job raises it with before travel,
// and put back as the job sets it down, with the free frame and its settle.
void Pause::hold() {
    run_.state = RunState::command;
    HeldClock& clock = *run_.line.clock;
    HostLine& line = *run_.line.line;
    Report& report = run_.report;
    report.trace("paused by the operator");
    report.headless("paused after frame " + std::to_string(run_.status.counts().frames));
    const bool lifted = run_.pen.pen_down() && !line.gone();
    if (lifted) {
        report.trace("host: pen up for the pause");
        const plotter::EncodedFrame lift = plotter::encode_frame(
            plotter::motion_frame(plotter::up_command, board::travel_lift, plotter::speed));
        send_host_motion(line, clock, &run_.feed, lift, [this] { run_.control.stop_if_signalled(); });
    }
    report.flush_trace();
    if (run_.hold.hold("paused") == HoldEnd::abort) run_.control.end_command();
    // A device pulled during the pause is waited for before the pen goes
    // down on it.
    if (device_) device_->look_again();
    if (lifted) {
        report.trace("host: pen down after the pause");
        send_host_frame(line, clock, &run_.feed, plotter::encode_frame(plotter::free_frame));
        host_pause(clock, &run_.feed, plotter::free_pause_ms);
    }
    report.trace("continued");
    report.headless("continued");
}

}  // namespace host
