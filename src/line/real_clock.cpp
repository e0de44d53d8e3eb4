#include "line/real_clock.h"

#include <poll.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>

#include "process/monotonic_time.h"
#include "process/timing.h"

namespace host {

namespace {

timespec timespec_of(std::uint64_t ns) {
    timespec at{};
    at.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    at.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    return at;
}

}  // namespace

RealClock::RealClock() : start_ns_(monotonic_ns()) { ::prctl(PR_SET_TIMERSLACK, timer_slack_ns); }

std::uint64_t RealClock::host_now_us() const { return (monotonic_ns() - start_ns_) / 1000; }

std::uint64_t RealClock::now_us() { return std::max(host_now_us(), ahead_to_); }

bool RealClock::run_ahead_to(std::uint64_t us) {
    if (us > host_now_us() + max_ahead_us) return false;
    ahead_to_ = std::max(ahead_to_, us);
    return true;
}

std::uint64_t RealClock::ahead_us() {
    const std::uint64_t host = host_now_us();
    return ahead_to_ > host ? ahead_to_ - host : 0;
}

bool RealClock::wait_until(std::uint64_t deadline_us, int fd, short poll_events) {
    const std::uint64_t host = host_now_us();
    if (deadline_us <= std::max(host, ahead_to_)) return false;
    if (fd < 0) {
        // A pause sleeps to its absolute end: poll() would add a slack of
        // 0.1% of its time-out (half a millisecond on a 500 ms pause).
        const timespec end = timespec_of(start_ns_ + deadline_us * 1000);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr);
        return false;
    }
    // The host's time rounds down, so sleeping the whole difference never
    // wakes before the deadline.
    const timespec timeout = timespec_of((deadline_us - host) * 1000);
    pollfd pfd{fd, poll_events, 0};
    return ppoll(&pfd, 1, &timeout, nullptr) > 0;
}

}  // namespace host
