/*
 * Replays intact frames on a simulated pen and records a stroke for each change of position.
 */
#include "dryrun/dry_plan.h"

namespace host {

void DryPlanRecorder::frame_offered(const wire::OfferedFrame& frame) {
    if (frame.dropped() > 0 || !wire::has_header(frame.bytes) || !wire::checksum_ok(frame.bytes)) return;
    const sim::PenState after = sim::pen_after(frame.bytes, pen_);
    if (after.position != pen_.position) strokes_.add(pen_.position, after.position, after.height == 0);
    // Updated even without a stroke, so that a change of height alone carries over.
    pen_ = after;
}

std::vector<sim::Segment> read_dry_plan(std::string_view bytes) {
    return sim::StrokeStream::of_bytes(std::string(bytes)).segments();
}

}  // namespace host
