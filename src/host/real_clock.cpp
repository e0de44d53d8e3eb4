#include "host/real_clock.h"

#include <poll.h>
#include <time.h>

#include "host/monotonic_time.h"

namespace host {

RealClock::RealClock() : start_ns_(monotonic_ns()) {}

std::uint64_t RealClock::now_us() { return (monotonic_ns() - start_ns_) / 1000; }

void RealClock::wait_until(std::uint64_t deadline_us, int fd, short poll_events) {
    const std::uint64_t now = now_us();
    if (deadline_us <= now) return;
    // now_us() rounds down, so sleeping the whole difference never wakes
    // before the deadline.
    const std::uint64_t wait_us = deadline_us - now;
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(wait_us / 1'000'000);
    timeout.tv_nsec = static_cast<long>(wait_us % 1'000'000 * 1000);
    pollfd pfd{fd, poll_events, 0};
    ppoll(fd >= 0 ? &pfd : nullptr, fd >= 0 ? 1 : 0, &timeout, nullptr);
}

}  // namespace host
