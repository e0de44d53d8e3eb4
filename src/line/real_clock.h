// The machine's clock on a real host: the host's monotonic clock since
// start, and idle waits that turn the host's event loop: a sleep to the
// deadline, or a wait until the line is ready. While the program fills its transmitter the reading may run
// a few milliseconds ahead of the host's time (run_ahead_to), so that the
// program hands the line several bytes at one wake-up instead of one.
#pragma once

#include <cstdint>

#include "loop/event_loop.h"
#include "pc/clock.h"

namespace host {

class RealClock : public pc::Clock {
public:
    explicit RealClock(loop::EventLoop& loop);
    std::uint64_t now_us() override;
    // Returns early when fd becomes ready or a signal arrives (EINTR), so that
    // the caller can look at the line or the signal flags again. A reading
    // that ran ahead is caught up with first: the wait ends when the host's
    // time reaches the deadline.
    bool wait_until(std::uint64_t deadline_us, int fd, short poll_events) override;
    bool run_ahead_to(std::uint64_t us) override;
    std::uint64_t ahead_us() override;

private:
    std::uint64_t host_now_us() const;

    loop::EventLoop& loop_;
    std::uint64_t start_ns_;
    std::uint64_t ahead_to_ = 0;  // the reading, while it is ahead of the host's time
};

}  // namespace host
