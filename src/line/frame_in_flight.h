// The frame a vanishing device may have taken with it: the bytes offered of
// the frame under way (or of the last one, once it is whole), its number,
// whose it is (the program's or the host's own), and whether its answer is
// awaited. At most one frame is ever in doubt, since every motion is
// answered before the next one goes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "line/frame_feed.h"
#include "wire/frame_assembler.h"

namespace host {

class FrameInFlight : public FrameWatch {
public:
    void byte_offered(std::uint32_t, const wire::OfferedFrame& frame) override;
    void reply_wait(std::uint32_t, bool waiting) override { awaiting_reply_ = waiting; }
    void job(std::uint32_t, bool running) override;
    // Nothing is in flight any more.
    void frame_given_up(std::uint32_t) override { frame_.held = 0; }

    // The next frame begun is the host's own, named so ("pen-up frame");
    // the one after is the program's again.
    void next_is_hosts(std::string name) { next_host_name_ = std::move(name); }
    // The frame under way, or the last one, has been dealt with before the
    // program went on (its command ended, the menu reads a key): nothing of
    // it can be in doubt any more.
    void settle() {
        frame_.held = 0;
        awaiting_reply_ = false;
    }

    // Empty before the first frame.
    std::span<const std::uint8_t> bytes() const { return frame_.head(); }
    bool whole() const { return frame_.whole(); }
    bool awaiting_reply() const { return awaiting_reply_; }
    // Counted from 1 since the start, or since the plot job's start while it runs.
    std::uint64_t number() const { return frame_.number - job_first_.value_or(0); }
    bool in_job() const { return job_first_.has_value(); }
    // The host's name of a frame of its own; "" for the program's.
    const std::string& host_name() const { return host_name_; }

private:
    wire::OfferedFrame frame_;
    std::optional<std::uint64_t> job_first_;  // frames begun before the job
    bool awaiting_reply_ = false;
    std::string host_name_;
    std::string next_host_name_;
};

}  // namespace host
