/*
 * Reads microseconds since construction from the host's monotonic clock and waits on the event
 * loop. run_ahead_to raises ahead_to_, and now_us gives the later of that and the host's time. The
 * lead shrinks by itself as the host catches up.
 */
#include "line/real_clock.h"

#include <sys/prctl.h>

#include <algorithm>

#include "process/monotonic_time.h"
#include "process/timing.h"

namespace host {

RealClock::RealClock(loop::EventLoop& loop) : loop_(loop), start_ns_(monotonic_ns()) {
    ::prctl(PR_SET_TIMERSLACK, timer_slack_ns);
}

std::uint64_t RealClock::host_now_us() const { return (monotonic_ns() - start_ns_) / 1000; }

std::uint64_t RealClock::now_us() { return std::max(host_now_us(), ahead_to_); }

bool RealClock::run_ahead_to(std::uint64_t us) {
    if (us > host_now_us() + max_ahead_us) return false;
    // The larger value is kept, so a smaller request succeeds without moving the reading back.
    ahead_to_ = std::max(ahead_to_, us);
    return true;
}

std::uint64_t RealClock::ahead_us() {
    const std::uint64_t host = host_now_us();
    return ahead_to_ > host ? ahead_to_ - host : 0;
}

bool RealClock::wait_until(std::uint64_t deadline_us, int fd, short poll_events) {
    const std::uint64_t host = host_now_us();
    // With the host at 1000 and ahead_to_ at 3000, a deadline of 2500 returns at once, while 4000
    // waits until the host reaches 4000.
    if (deadline_us <= std::max(host, ahead_to_)) return false;
    // Both end at the deadline's absolute time, so the host's time read
    // after them has reached it.
    const std::uint64_t end_ns = start_ns_ + deadline_us * 1000;
    if (fd < 0) {
        loop_.sleep_until(end_ns);
        return false;
    }
    return loop_.wait(end_ns, fd, poll_events).revents != 0;
}

}  // namespace host
