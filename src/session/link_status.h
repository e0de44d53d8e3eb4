// What the host knows of the link for its status row and its shutdown:
// frames sent, replies, time-outs, whether a reply or pause is under way,
// and where the plot job stands. It hears of the frames from the feed
// ahead of it; every event is passed on to the next observer (the run's
// pipeline of the others), if any, once it is counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "line/frame_feed.h"
#include "session/run_status.h"

namespace host {

struct LinkCounts {
    std::uint64_t frames = 0;  // 15 bytes offered each, sent or dropped
    std::uint64_t bytes_offered = 0;
    std::uint64_t bytes_dropped = 0;
    std::uint64_t bytes_received = 0;  // the controller answers with one byte
    std::uint64_t timeouts = 0;
    std::uint32_t last_frame_tick = 0;  // when the last whole frame went out
    bool waiting_reply = false;
    bool pausing = false;
    bool job_running = false;
    // The last board job (or, before the first, the run): the frames and
    // replies before it started, and when it did. The row's counts are
    // those since then, during the job, after it ends and at the menu.
    std::uint64_t job_first_frame = 0;
    std::uint64_t job_first_reply = 0;
    std::uint32_t job_start_tick = 0;
    std::uint64_t jobs = 0;  // board jobs started
    // Where the job's pace is measured from: its start, or where a resumed
    // job went on (its frames before that were replayed, not timed).
    std::uint64_t pace_first_frame = 0;
    std::uint32_t pace_start_tick = 0;
};

class LinkStatus : public ForwardingWatch {
public:
    explicit LinkStatus(FrameWatch* next = nullptr) : ForwardingWatch(next) {}

    void byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) override;
    void byte_received(std::uint32_t tick, std::uint8_t byte) override;
    void reply_timed_out(std::uint32_t tick) override;
    void reply_wait(std::uint32_t tick, bool waiting) override;
    void pausing(std::uint32_t tick, bool paused) override;
    void job(std::uint32_t tick, bool running) override;

    const LinkCounts& counts() const { return counts_; }
    // A resumed job goes on from here on the real line, at `tick`.
    void job_goes_on(std::uint32_t tick);

private:
    LinkCounts counts_;
};

// The link's part of the run's status, from its counts; what it is doing:
// gone beats held, which beats whatever the link was doing.
void put_link(RunStatus& status, const std::string& line_name, const LinkCounts& counts, bool line_gone,
              bool held);

// The status row's text (status_line()) of the link's counts alone.
std::string status_text(const std::string& line_name, const LinkCounts& counts, bool line_gone,
                        const std::optional<JobProgress>& job = std::nullopt, bool held = false);

}  // namespace host
