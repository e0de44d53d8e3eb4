// Where the program's frames begin and end in the bytes it offers the line:
// every 15 bytes offered, sent or dropped, make one frame. The link status,
// the trace and the dry run count frames with this alone.
#pragma once

#include <cstddef>

#include "plotter/link.h"

namespace host {

class FrameBoundary {
public:
    // Counts one byte offered; true when it is the last of a frame.
    bool offer() {
        held_ = (held_ + 1) % plotter::frame_size;
        return held_ == 0;
    }
    // Bytes offered of the frame under way.
    std::size_t held() const { return held_; }
    // Part of a frame has gone out; a frame of the host's now would land inside it.
    bool mid_frame() const { return held_ != 0; }
    // What is held is given up: the next byte starts a frame.
    void restart() { held_ = 0; }

private:
    std::size_t held_ = 0;
};

}  // namespace host
