// Whether the pen is down on the paper, as the frames offered to the line
// say: the last pen frame was free or down. The host raises the pen for a
// hold and puts it back after.
#pragma once

#include <array>
#include <cstdint>

#include "line/frame_boundary.h"
#include "pc/link_observer.h"
#include "plotter/link.h"

namespace host {

class PenWatch : public pc::LinkObserver {
public:
    void byte_sent(std::uint32_t, std::uint8_t byte) override { offer(byte); }
    void byte_dropped(std::uint32_t, std::uint8_t byte) override { offer(byte); }

    bool pen_down() const { return down_; }

private:
    void offer(std::uint8_t byte);

    FrameBoundary boundary_;
    std::uint8_t command_ = 0;  // the command byte of the frame under way
    bool down_ = false;
};

}  // namespace host
