/*
 * Counts what passes on the link, hands it on to the next observer, and turns the counts into the
 * status row's fields and text. The totals run on for the whole run; a job's start copies them as
 * marks, which readers subtract to get the job's own figures.
 */
#include "session/link_status.h"

namespace host {

// Counted before the observers behind hear of it, so that a status row
// drawn on their word shows the frame.
void LinkStatus::byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) {
    ++counts_.bytes_offered;
    if (!frame.last_sent()) ++counts_.bytes_dropped;
    if (frame.whole()) {
        ++counts_.frames;
        counts_.last_frame_tick = tick;
    }
    ForwardingWatch::byte_offered(tick, frame);
}

void LinkStatus::byte_received(std::uint32_t tick, std::uint8_t byte) {
    ++counts_.bytes_received;
    ForwardingWatch::byte_received(tick, byte);
}

void LinkStatus::reply_timed_out(std::uint32_t tick) {
    ++counts_.timeouts;
    ForwardingWatch::reply_timed_out(tick);
}

void LinkStatus::reply_wait(std::uint32_t tick, bool waiting) {
    counts_.waiting_reply = waiting;
    ForwardingWatch::reply_wait(tick, waiting);
}

void LinkStatus::pausing(std::uint32_t tick, bool paused) {
    counts_.pausing = paused;
    ForwardingWatch::pausing(tick, paused);
}

void LinkStatus::job(std::uint32_t tick, bool running) {
    counts_.job_running = running;
    if (running) {
        // The totals are copied, not reset: with 40 frames before the job and 57 now, put_link()
        // shows 17.
        counts_.job_first_frame = counts_.frames;
        counts_.job_first_reply = counts_.bytes_received;
        counts_.job_start_tick = tick;
        counts_.pace_first_frame = counts_.frames;
        counts_.pace_start_tick = tick;
        ++counts_.jobs;
    }
    ForwardingWatch::job(tick, running);
}

void LinkStatus::job_goes_on(std::uint32_t tick) {
    // The job's marks stay, so frames replayed before this point still count as progress. A job
    // begun at frame 100 that goes on at 160 gives job_progress() a from_frames of 60.
    counts_.pace_first_frame = counts_.frames;
    counts_.pace_start_tick = tick;
}

namespace {

LinkActivity activity_of(const LinkCounts& c, bool line_gone, bool held) {
    if (line_gone) return LinkActivity::gone;
    if (held) return LinkActivity::held;
    // Tested before job_running, so a reply wait or pause inside a job shows as itself and not as
    // plotting.
    if (c.waiting_reply) return LinkActivity::awaiting_reply;
    if (c.pausing) return LinkActivity::pausing;
    return c.job_running ? LinkActivity::plotting : LinkActivity::idle;
}

}  // namespace

void put_link(RunStatus& status, const std::string& line_name, const LinkCounts& c, bool line_gone,
              bool held) {
    status.link = line_name;
    status.activity = activity_of(c, line_gone, held);
    status.frames = c.frames - c.job_first_frame;
    status.replies = c.bytes_received - c.job_first_reply;
    // These two have no mark at the job's start: the row shows them for the whole run.
    status.timeouts = c.timeouts;
    status.dropped_bytes = c.bytes_dropped;
}

std::string status_text(const std::string& line_name, const LinkCounts& c, bool line_gone,
                        const std::optional<JobProgress>& job, bool held) {
    RunStatus status;
    put_link(status, line_name, c, line_gone, held);
    status.job = job;
    return status_line(status);
}

}  // namespace host
