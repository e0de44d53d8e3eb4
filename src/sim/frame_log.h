// The trace of received frames that plotter-sim keeps with --frames.
#pragma once

#include <cstdint>
#include <string>

#include "sim/frame_decoder.h"

namespace sim {

// "12.345 41 5A ... 44  # rails_forward 40 speed 80\n": milliseconds since
// the start, the 15 bytes in upper-case hex, and their decoding.
std::string frame_log_line(const ReceivedFrame& frame, std::uint64_t time_us);

}  // namespace sim
