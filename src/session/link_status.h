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
    std::uint64_t job_first_frame = 0;  // frames before the job started
    std::uint64_t job_first_reply = 0;  // replies before the job started
    std::uint32_t job_start_tick = 0;
};

class LinkStatus : public FrameWatch {
public:
    explicit LinkStatus(FrameWatch* next = nullptr) : next_(next) {}

    void byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) override;
    void byte_received(std::uint32_t tick, std::uint8_t byte) override;
    void reply_timed_out(std::uint32_t tick) override;
    void reply_wait(std::uint32_t tick, bool waiting) override;
    void pausing(std::uint32_t tick, bool paused) override;
    void job(std::uint32_t tick, bool running) override;
    void board_changed(std::uint32_t tick) override;
    void frame_given_up(std::uint32_t tick) override;
    void message(std::uint32_t tick, const char* text) override;

    const LinkCounts& counts() const { return counts_; }

private:
    FrameWatch* next_;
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
