#include "sim/frame_decoder.h"

#include <algorithm>

namespace sim {

using wire::frame_size;
using wire::header_a;
using wire::header_z;

std::optional<ReceivedFrame> FrameDecoder::feed(std::uint8_t byte) {
    if (held_ == 0) {
        if (byte == header_a)
            buffer_[held_++] = byte;
        else
            ++counts_.skipped_bytes;
        return std::nullopt;
    }
    if (held_ == 1 && byte != header_z) {
        // The held 'A' was not a header; this byte may start one itself.
        ++counts_.skipped_bytes;
        if (byte != header_a) {
            ++counts_.skipped_bytes;
            held_ = 0;
        }
        return std::nullopt;
    }
    buffer_[held_++] = byte;
    if (held_ < frame_size) return std::nullopt;

    ReceivedFrame window{buffer_, wire::checksum_ok(buffer_)};
    if (window.good) {
        ++counts_.frames;
        held_ = 0;
    } else {
        ++counts_.bad_frames;
        resync_after_bad_window();
    }
    return window;
}

// Keeps the tail from the first header after byte 0 (a lone 'A' at the very
// end counts, its 'Z' may be next); everything before it is skipped.
void FrameDecoder::resync_after_bad_window() {
    std::size_t start = 1;
    while (start < frame_size) {
        const bool last = start + 1 == frame_size;
        if (buffer_[start] == header_a && (last || buffer_[start + 1] == header_z)) break;
        ++start;
    }
    counts_.skipped_bytes += start;
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(start), buffer_.end(), buffer_.begin());
    held_ = frame_size - start;
}

}  // namespace sim
