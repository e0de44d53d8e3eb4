// The host's one monotonic clock (CLOCK_MONOTONIC, base's): the machine's
// real clock, the status row's pace and the dry run's time limit all read it.
#pragma once

#include <cstdint>

#include "base/monotonic.h"

namespace host {

// Nanoseconds since an arbitrary start, never going back.
inline std::uint64_t monotonic_ns() { return base::monotonic_ns(); }
inline std::uint64_t monotonic_us() { return monotonic_ns() / 1000; }

// The host's own time, for what a run paces by the wall rather than by the
// program's clock (the status row, the picture, the drawing's writes, the
// tries to reopen a device): the monotonic clock, or a test's virtual one.
class HostTime {
public:
    virtual ~HostTime() = default;
    virtual std::uint64_t now_us() = 0;
};

class MonotonicTime final : public HostTime {
public:
    std::uint64_t now_us() override { return monotonic_us(); }
};

}  // namespace host
