// Whether the pen is down on the paper, as the frames offered to the line
// say: the last pen frame was free or down. The host raises the pen for a
// hold and puts it back after.
#pragma once

#include <cstdint>

#include "line/frame_feed.h"

namespace host {

class PenWatch : public FrameWatch {
public:
    void frame_offered(std::uint32_t tick, const wire::OfferedFrame& frame) override;

    bool pen_down() const { return down_; }

private:
    bool down_ = false;
};

}  // namespace host
