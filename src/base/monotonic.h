// The one monotonic clock (CLOCK_MONOTONIC) that the host and the simulated
// plotter's program both read.
#pragma once

#include <cstdint>

namespace base {

// Nanoseconds since an arbitrary start, never going back.
std::uint64_t monotonic_ns();

}  // namespace base
