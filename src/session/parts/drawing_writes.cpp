/*
 * Writes the controller's strokes and the picture's planned ones to the drawing file, with Write
 * choosing which of the file's three ways is used, and hands a failure to the report.
 */
#include "session/parts/drawing_writes.h"

#include <algorithm>

#include "process/timing.h"

namespace host {

// A large drawing is written less often: its writing takes at most a
// fiftieth of the time.
void DrawingWrites::after_tick() {
    if (!picture_ || !status_.counts().job_running) return;
    const std::uint64_t now = time_.now_us() / 1000;
    if (now < next_write_ms_) return;
    write_and_tell(Write::if_changed);
    // The gap is counted from the start of the write: at a share of 50, one that took 200 ms puts
    // the next at least 10,000 ms after it began.
    next_write_ms_ = now + std::max<std::uint64_t>(drawing_interval_ms,
                                                   drawing_time_share * (time_.now_us() / 1000 - now));
}

bool DrawingWrites::write(Write what, std::string& error) {
    const sim::StrokeStream none;
    const sim::StrokeStream& planned = picture_ ? picture_->planned() : none;
    const sim::Controller& c = sim_.controller();
    switch (what) {
        case Write::whole:
            return file_.write(c, error, planned);
        case Write::if_changed:
            return file_.write_if_changed(c, error, planned);
        case Write::last:
            break;
    }
    return file_.finish(c, error, planned);
}

void DrawingWrites::write_and_tell(Write what) {
    if (std::string error; !write(what, error)) report_.output_failed(error);
}

}  // namespace host
