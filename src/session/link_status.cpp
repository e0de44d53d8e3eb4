#include "session/link_status.h"

#include <algorithm>

#include "dryrun/job_estimate.h"
#include "pc/text_screen.h"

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
    if (next_) next_->byte_offered(tick, frame);
}

void LinkStatus::byte_received(std::uint32_t tick, std::uint8_t byte) {
    ++counts_.bytes_received;
    if (next_) next_->byte_received(tick, byte);
}

void LinkStatus::reply_timed_out(std::uint32_t tick) {
    ++counts_.timeouts;
    if (next_) next_->reply_timed_out(tick);
}

void LinkStatus::reply_wait(std::uint32_t tick, bool waiting) {
    counts_.waiting_reply = waiting;
    if (next_) next_->reply_wait(tick, waiting);
}

void LinkStatus::pausing(std::uint32_t tick, bool paused) {
    counts_.pausing = paused;
    if (next_) next_->pausing(tick, paused);
}

void LinkStatus::job(std::uint32_t tick, bool running) {
    counts_.job_running = running;
    if (running) {
        counts_.job_first_frame = counts_.frames;
        counts_.job_first_reply = counts_.bytes_received;
        counts_.job_start_tick = tick;
        counts_.pace_first_frame = counts_.frames;
        counts_.pace_start_tick = tick;
        ++counts_.jobs;
    }
    if (next_) next_->job(tick, running);
}

void LinkStatus::job_goes_on(std::uint32_t tick) {
    counts_.pace_first_frame = counts_.frames;
    counts_.pace_start_tick = tick;
}

void LinkStatus::message(std::uint32_t tick, const char* text) {
    if (next_) next_->message(tick, text);
}

void LinkStatus::board_changed(std::uint32_t tick) {
    if (next_) next_->board_changed(tick);
}

void LinkStatus::frame_given_up(std::uint32_t tick) {
    if (next_) next_->frame_given_up(tick);
}

namespace {

std::string state_text(const LinkCounts& c, bool line_gone, bool held) {
    if (line_gone) return "DEVICE GONE";
    if (held) return "held";
    if (c.waiting_reply) return "awaiting reply";
    if (c.pausing) return "pausing";
    return c.job_running ? "plotting" : "idle";
}

std::string frames_text(const LinkCounts& c, const std::optional<JobProgress>& job) {
    if (!job) return "frames " + std::to_string(c.frames - c.job_first_frame);
    std::string text = "frames " + std::to_string(job->frames) + "/" +
                       (job->total ? std::to_string(*job->total) : std::string("?"));
    if (job->ticks_left) text += "  " + duration_text(*job->ticks_left) + " left";
    return text;
}

// A long device name gives way from its start, so that the counts and the
// state, which change, stay in view on an 80-column line.
std::string fitted_name(const std::string& name, std::size_t room) {
    constexpr std::size_t shortest = 8;
    const std::string ellipsis = "...";
    room = std::max(room, shortest);
    if (name.size() <= room) return name;
    return ellipsis + name.substr(name.size() - (room - ellipsis.size()));
}

}  // namespace

std::string status_text(const std::string& line_name, const LinkCounts& c, bool line_gone,
                        const std::optional<JobProgress>& job, bool held) {
    std::string rest = "  " + frames_text(c, job) + "  replies " +
                       std::to_string(c.bytes_received - c.job_first_reply) + "  time-outs " +
                       std::to_string(c.timeouts);
    if (c.bytes_dropped) rest += "  dropped bytes " + std::to_string(c.bytes_dropped);
    rest += "  " + state_text(c, line_gone, held);
    const auto width = static_cast<std::size_t>(pc::screen_cols);
    const std::size_t room = rest.size() < width ? width - rest.size() : 0;
    return fitted_name(line_name, room) + rest;
}

}  // namespace host
