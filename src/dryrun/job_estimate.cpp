/*
 * Turns the ticks at which a job's frames went out into a table of checkpoints, and reads that
 * table to predict the time a run still needs. Frames enter the log in tick order, estimate_from
 * samples the finished log, and expected_tick interpolates between the samples for
 * time_left_ticks. The same tick counts can be shown as clock text.
 */
#include "dryrun/job_estimate.h"

#include <algorithm>

#include "base/format.h"
#include "process/timing.h"

namespace host {

namespace {
constexpr std::uint64_t checkpoint_steps = estimate_checkpoints - 1;
constexpr std::uint64_t ticks_per_ten_seconds = 182;
}  // namespace

std::uint64_t checkpoint_frame(const JobEstimate& estimate, std::size_t i) {
    return estimate.frames * i / checkpoint_steps;
}

void FrameTickLog::add(std::uint32_t tick) {
    // Ticks skipped since the last frame take the count so far, which keeps the vector sorted for
    // tick_of's binary search: frames at ticks 0, 0 and 3 give 2, 2, 2, 3.
    if (out_by_tick_.size() <= tick) out_by_tick_.resize(std::size_t{tick} + 1, frames_);
    out_by_tick_[tick] = ++frames_;
}

std::uint32_t FrameTickLog::tick_of(std::uint64_t k) const {
    const auto at = std::lower_bound(out_by_tick_.begin(), out_by_tick_.end(), k);
    return static_cast<std::uint32_t>(at - out_by_tick_.begin());
}

JobEstimate estimate_from(const FrameTickLog& log, std::uint32_t end_tick) {
    JobEstimate e;
    e.frames = log.frames();
    e.ticks = end_tick;
    for (std::size_t i = 0; i < estimate_checkpoints; ++i) {
        const std::uint64_t frame = checkpoint_frame(e, i);
        e.at_tick[i] = frame == 0 ? 0 : log.tick_of(frame);
    }
    return e;
}

JobEstimate estimate_from(const std::vector<std::uint32_t>& frame_ticks, std::uint32_t end_tick) {
    FrameTickLog log;
    for (std::uint32_t tick : frame_ticks) log.add(tick);
    return estimate_from(log, end_tick);
}

std::uint32_t expected_tick(const JobEstimate& e, std::uint64_t frames) {
    if (frames >= e.frames) return e.frames == 0 ? 0 : e.at_tick.back();
    std::size_t i = 0;
    while (i + 1 < estimate_checkpoints && checkpoint_frame(e, i + 1) <= frames) ++i;
    // The early return above leaves a checkpoint beyond `frames`, and the loop stops just before
    // it, so to - from is not zero even when a job of under 100 frames repeats checkpoints.
    const std::uint64_t from = checkpoint_frame(e, i);
    const std::uint64_t to = checkpoint_frame(e, i + 1);
    const std::uint64_t span = e.at_tick[i + 1] - e.at_tick[i];
    return static_cast<std::uint32_t>(e.at_tick[i] + span * (frames - from) / (to - from));
}

std::uint32_t time_left_ticks(const JobEstimate& e, const JobPace& pace) {
    const std::uint32_t done = expected_tick(e, pace.frames);
    const double still_to_do = e.ticks > done ? e.ticks - done : 0;
    // The min keeps `before` from passing `done`, so the unsigned difference below cannot wrap.
    const std::uint32_t before = expected_tick(e, std::min(pace.from_frames, pace.frames));
    const std::uint32_t timed = done - before;
    const double stretch =
        timed >= pace_basis_ticks ? static_cast<double>(pace.last_frame_tick) / timed : 1.0;
    const double since_last_frame =
        pace.now_tick > pace.last_frame_tick ? pace.now_tick - pace.last_frame_tick : 0;
    // With 600 ticks to do, a stretch of 2 and 50 ticks since the last frame, 1150 are left.
    const double left = still_to_do * stretch - since_last_frame;
    return left > 0 ? static_cast<std::uint32_t>(left + 0.5) : 0;
}

std::string duration_text(std::uint32_t ticks) {
    // Widened before the multiplication, which could overflow 32 bits; 1000 ticks give 54 seconds,
    // the fraction dropped.
    const std::uint64_t seconds = std::uint64_t{ticks} * 10 / ticks_per_ten_seconds;
    if (seconds >= 3600)
        return base::format("%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                            static_cast<unsigned long long>(seconds / 60 % 60),
                            static_cast<unsigned long long>(seconds % 60));
    return base::format("%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                        static_cast<unsigned long long>(seconds % 60));
}

}  // namespace host
