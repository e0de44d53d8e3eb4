// The frame a vanishing device may have taken with it: the bytes offered of
// the frame under way (or of the last one, once it is whole), its number,
// and whether the program is waiting for its answer. At most one frame is
// ever in doubt, since every motion is answered before the next one goes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "pc/link_observer.h"
#include "plotter/link.h"

namespace host {

class FrameInFlight : public pc::LinkObserver {
public:
    void byte_sent(std::uint32_t, std::uint8_t byte) override { offer(byte); }
    void byte_dropped(std::uint32_t, std::uint8_t byte) override { offer(byte); }
    void reply_wait(std::uint32_t, bool waiting) override { awaiting_reply_ = waiting; }
    void job(std::uint32_t, bool running) override;
    // Nothing is in flight any more.
    void frame_given_up(std::uint32_t) override { held_ = 0; }

    // Empty before the first frame.
    std::span<const std::uint8_t> bytes() const { return {bytes_.data(), held_}; }
    bool whole() const { return held_ == plotter::frame_size; }
    bool awaiting_reply() const { return awaiting_reply_; }
    // Counted from 1 since the start, or since the plot job's start while it runs.
    std::uint64_t number() const { return begun_ - job_first_.value_or(0); }
    bool in_job() const { return job_first_.has_value(); }

private:
    void offer(std::uint8_t byte);

    std::array<std::uint8_t, plotter::frame_size> bytes_{};
    std::size_t held_ = 0;
    std::uint64_t begun_ = 0;
    std::optional<std::uint64_t> job_first_;  // frames begun before the job
    bool awaiting_reply_ = false;
};

}  // namespace host
