// The host's one monotonic clock (CLOCK_MONOTONIC): the machine's real
// clock, the status row's pace and the dry run's time limit all read it.
#pragma once

#include <cstdint>

namespace host {

// Nanoseconds since an arbitrary start, never going back.
std::uint64_t monotonic_ns();
inline std::uint64_t monotonic_us() { return monotonic_ns() / 1000; }

}  // namespace host
