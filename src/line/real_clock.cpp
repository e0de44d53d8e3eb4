#include "line/real_clock.h"

#include <poll.h>
#include <sys/prctl.h>
#include <time.h>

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

std::uint64_t RealClock::now_us() { return (monotonic_ns() - start_ns_) / 1000; }

void RealClock::wait_until(std::uint64_t deadline_us, int fd, short poll_events) {
    const std::uint64_t now = now_us();
    if (deadline_us <= now) return;
    if (fd < 0) {
        // A pause sleeps to its absolute end: poll() would add a slack of
        // 0.1% of its time-out (half a millisecond on a 500 ms pause).
        const timespec end = timespec_of(start_ns_ + deadline_us * 1000);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr);
        return;
    }
    // now_us() rounds down, so sleeping the whole difference never wakes
    // before the deadline.
    const timespec timeout = timespec_of((deadline_us - now) * 1000);
    pollfd pfd{fd, poll_events, 0};
    ppoll(&pfd, 1, &timeout, nullptr);
}

}  // namespace host
