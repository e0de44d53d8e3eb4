// The program's frames in the bytes it offers the line: every 15 bytes
// offered, whether each left or was dropped, make one frame, since the
// program never skips a byte of a frame; only a frame it gives up part way
// ends early, and then it says so. The observers of the link are told of
// frames by one assembler instead of each counting bytes of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/frame.h"

namespace wire {

// A frame as offered: its bytes so far, and which of them left.
struct OfferedFrame {
    Frame bytes{};
    std::array<bool, frame_size> sent{};  // false: the byte was dropped
    std::size_t held = 0;                 // bytes offered, frame_size once whole
    std::uint64_t number = 0;             // counted from 1; 0 before the first byte

    std::span<const std::uint8_t> head() const { return {bytes.data(), held}; }
    bool whole() const { return held == frame_size; }
    // The last byte offered, and whether it left.
    std::uint8_t last_byte() const { return bytes[held - 1]; }
    bool last_sent() const { return sent[held - 1]; }
    std::size_t dropped() const;
};

class FrameAssembler {
public:
    // Takes the next byte offered; true when it ends a frame.
    bool offer(std::uint8_t byte, bool sent);
    // The frame under way, or the last one whole until the next byte starts
    // another; empty after restart().
    const OfferedFrame& frame() const { return frame_; }
    // Part of a frame is offered: a frame of the host's now would land inside it.
    bool mid_frame() const { return frame_.held != 0 && !frame_.whole(); }
    // The frame under way is given up: the next byte starts a frame.
    void restart() { frame_.held = 0; }

private:
    OfferedFrame frame_;
};

}  // namespace wire
