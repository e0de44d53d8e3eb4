// The machine's clock on a real host: the host's monotonic clock since
// start, and idle waits that sleep to the deadline, or in poll() until the
// line is ready.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace host {

class RealClock : public pc::Clock {
public:
    RealClock();
    std::uint64_t now_us() override;
    // Returns early when fd becomes ready or a signal arrives (EINTR), so that
    // the caller can look at the line or the signal flags again.
    void wait_until(std::uint64_t deadline_us, int fd, short poll_events) override;

private:
    std::uint64_t start_ns_;
};

}  // namespace host
