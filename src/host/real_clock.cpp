#include "host/real_clock.h"

#include <poll.h>

namespace host {

namespace {
timespec monotonic_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}
}  // namespace

RealClock::RealClock() : start_(monotonic_now()) {}

std::uint64_t RealClock::now_us() {
    const timespec now = monotonic_now();
    const std::int64_t ns = (now.tv_sec - start_.tv_sec) * 1'000'000'000LL + (now.tv_nsec - start_.tv_nsec);
    return static_cast<std::uint64_t>(ns / 1000);
}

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
