/*
 * The caller drives the stages: it asks take_byte about each byte, reports good frames through
 * frames_counted, and calls vanished to start the next round or finish.
 */
#include "sim/vanish_schedule.h"

namespace sim {

VanishSchedule::VanishSchedule(const VanishPlan& plan)
    : plan_(plan),
      stage_(plan.after_frames > 0 && plan.times > 0 ? Stage::serving : Stage::finished),
      next_cut_frames_(plan.after_frames) {}

ByteFate VanishSchedule::take_byte() {
    if (stage_ == Stage::serving || stage_ == Stage::finished) return ByteFate::fed;
    ++dropped_;
    if (stage_ == Stage::cutting && dropped_ == cut_frame_bytes) stage_ = Stage::cut;
    return ByteFate::dropped;
}

void VanishSchedule::frames_counted(std::uint64_t good_frames) {
    if (stage_ != Stage::serving || good_frames < next_cut_frames_) return;
    stage_ = plan_.mid_frame ? Stage::cutting : Stage::cut;
}

void VanishSchedule::vanished() {
    ++vanishes_;
    dropped_ = 0;
    // Advances from the previous threshold, not the frames seen: with after_frames 5, thresholds
    // are 5, 10, 15.
    next_cut_frames_ += plan_.after_frames;
    stage_ = vanishes_ < plan_.times ? Stage::serving : Stage::finished;
}

}  // namespace sim
