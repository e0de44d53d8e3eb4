// The trace of received frames that plotter-sim keeps with --frames.
#pragma once

#include <cstdint>
#include <string>

#include "sim/frame_decoder.h"

namespace sim {

// "12.345 41 5A ... 44  # rails_forward 40 speed 80\n": milliseconds since
// the start, the 15 bytes in upper-case hex, and their decoding.
std::string frame_log_line(const ReceivedFrame& frame, std::uint64_t time_us);

// The lines that mark the device going away and coming back, between the
// frames; they start with '#' so that a reader of frames passes over them.
// "# vanished 12.345 (7 bytes dropped)": the bytes it took since the cut
// point and lost; the count is left out when there are none.
std::string vanished_log_line(std::uint64_t time_us, std::uint64_t dropped_bytes);
// "# back 2012.345 /dev/pts/7": the device it came back as.
std::string back_log_line(std::uint64_t time_us, const std::string& device);

}  // namespace sim
