#include "host/real_clock.h"

#include <poll.h>
#include <sys/prctl.h>

namespace host {

namespace {

// The kernel lets a sleep run on by the thread's timer slack (50 us unless
// set) so that it can group wake-ups; a pause of the program must end where
// it says.
constexpr unsigned long timer_slack_ns = 1000;

timespec monotonic_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}

timespec after(timespec at, std::uint64_t us) {
    const std::uint64_t ns = static_cast<std::uint64_t>(at.tv_nsec) + us % 1'000'000 * 1000;
    at.tv_sec += static_cast<time_t>(us / 1'000'000 + ns / 1'000'000'000);
    at.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    return at;
}

}  // namespace

RealClock::RealClock() : start_(monotonic_now()) { ::prctl(PR_SET_TIMERSLACK, timer_slack_ns); }

std::uint64_t RealClock::now_us() {
    const timespec now = monotonic_now();
    const std::int64_t ns = (now.tv_sec - start_.tv_sec) * 1'000'000'000LL + (now.tv_nsec - start_.tv_nsec);
    return static_cast<std::uint64_t>(ns / 1000);
}

void RealClock::wait_until(std::uint64_t deadline_us, int fd, short poll_events) {
    const std::uint64_t now = now_us();
    if (deadline_us <= now) return;
    if (fd < 0) {
        // A pause sleeps to its absolute end: poll() would add a slack of
        // 0.1% of its time-out (half a millisecond on a 500 ms pause).
        const timespec end = after(start_, deadline_us);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr);
        return;
    }
    // now_us() rounds down, so sleeping the whole difference never wakes
    // before the deadline.
    const std::uint64_t wait_us = deadline_us - now;
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(wait_us / 1'000'000);
    timeout.tv_nsec = static_cast<long>(wait_us % 1'000'000 * 1000);
    pollfd pfd{fd, poll_events, 0};
    ppoll(&pfd, 1, &timeout, nullptr);
}

}  // namespace host
