/*
 * Subtracts the totals stored when the job started from the link's running totals, and adds an
 * expected total and a time left once the dry run is done.
 */
#include "session/job_progress.h"

#include "dryrun/dry_run.h"
#include "dryrun/job_estimate.h"

namespace host {

std::optional<JobProgress> job_progress(const LinkCounts& c, std::uint32_t now_tick, DryRun* dry_run) {
    if (!c.job_running) return std::nullopt;
    JobProgress progress;
    progress.frames = c.frames - c.job_first_frame;
    progress.answered = c.bytes_received - c.job_first_reply;
    if (!dry_run || dry_run->poll() != DryRunState::done) return progress;
    const JobEstimate& estimate = dry_run->estimate();
    JobPace pace;
    pace.frames = progress.frames;
    pace.from_frames = c.pace_first_frame - c.job_first_frame;
    // With no frame since the pace mark, the last frame's tick may lie before the mark and the
    // unsigned subtraction would wrap, so 0 is passed.
    pace.last_frame_tick = c.frames == c.pace_first_frame ? 0 : c.last_frame_tick - c.pace_start_tick;
    pace.now_tick = now_tick - c.pace_start_tick;
    progress.total = estimate.frames;
    progress.ticks_left = time_left_ticks(estimate, pace);
    return progress;
}

}  // namespace host
