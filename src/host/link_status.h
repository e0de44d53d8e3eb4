// What the host knows of the link for its status line and its shutdown:
// frames sent, time-outs, whether a reply or pause is under way. Every
// event is passed on to the next observer (the trace), if any.
#pragma once

#include <cstdint>
#include <string>

#include "pc/link_observer.h"

namespace host {

struct LinkCounts {
    std::uint64_t frames = 0;  // 15 bytes offered each, sent or dropped
    std::uint64_t bytes_offered = 0;
    std::uint64_t bytes_dropped = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t timeouts = 0;
    bool waiting_reply = false;
    bool pausing = false;
};

class LinkStatus : public pc::LinkObserver {
public:
    explicit LinkStatus(pc::LinkObserver* next = nullptr) : next_(next) {}

    void byte_sent(std::uint32_t tick, std::uint8_t byte) override;
    void byte_received(std::uint32_t tick, std::uint8_t byte) override;
    void byte_dropped(std::uint32_t tick, std::uint8_t byte) override;
    void reply_timed_out(std::uint32_t tick) override;
    void reply_wait(std::uint32_t tick, bool waiting) override;
    void pausing(std::uint32_t tick, bool paused) override;

    const LinkCounts& counts() const { return counts_; }
    // Part of a frame has gone out; a stop frame now would land inside it.
    bool mid_frame() const;

private:
    void offered();

    pc::LinkObserver* next_;
    LinkCounts counts_;
};

// "/dev/ttyS1  frames 12  time-outs 1  waiting for reply"
std::string status_text(const std::string& line_name, const LinkCounts& counts, bool line_gone);

}  // namespace host
