// Finds the plotter's 15-byte command frames in the byte stream from the
// program, as the controller at the far end of the line does: it knows no
// frame boundaries, only the header and the checksum.
#pragma once

#include <cstdint>
#include <optional>

#include "wire/frame.h"

namespace sim {

// A window of 15 bytes that began with the header; `good` when its checksum
// holds. Bad windows are reported too, so that a trace can show them.
struct ReceivedFrame {
    wire::Frame bytes{};
    bool good = false;
};

struct DecoderCounts {
    std::uint64_t frames = 0;         // good frames
    std::uint64_t bad_frames = 0;     // header-led windows with a wrong checksum
    std::uint64_t skipped_bytes = 0;  // bytes that ended up in no good frame
};

// Fed one byte at a time. A header inside a frame's bytes is data (a count can
// be 0x41 0x5A), so a frame is judged only by its checksum once 15 bytes are
// in. On a bad checksum the 14 bytes after the first are searched again for
// the next header, so a short frame costs only itself and the frame behind it
// is still found.
class FrameDecoder {
public:
    // Returns the window this byte completes, good or bad.
    std::optional<ReceivedFrame> feed(std::uint8_t byte);
    // Bytes held of a frame not yet complete (0 when hunting for a header).
    std::size_t pending() const { return held_; }
    const DecoderCounts& counts() const { return counts_; }

private:
    void resync_after_bad_window();

    wire::Frame buffer_{};
    std::size_t held_ = 0;
    DecoderCounts counts_;
};

}  // namespace sim
