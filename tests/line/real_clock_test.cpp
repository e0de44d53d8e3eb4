// The real clock's waits: never before the deadline, and early when the
// descriptor becomes ready. Only orderings are checked, no durations.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include "line/real_clock.h"

namespace {

TEST(RealClock, SleepsUntilTheDeadline) {
    host::RealClock clock;
    const std::uint64_t deadline = clock.now_us() + 2000;
    clock.wait_until(deadline, -1, 0);
    EXPECT_GE(clock.now_us(), deadline);
}

TEST(RealClock, WakesWhenTheDescriptorIsReady) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    host::RealClock clock;
    const std::uint64_t deadline = clock.now_us() + 60'000'000;
    clock.wait_until(deadline, fds[0], POLLIN);
    EXPECT_LT(clock.now_us(), deadline);
    close(fds[0]);
    close(fds[1]);
}

TEST(RealClock, PastDeadlineReturnsAtOnce) {
    host::RealClock clock;
    const std::uint64_t before = clock.now_us();
    clock.wait_until(0, -1, 0);
    EXPECT_LT(clock.now_us(), before + 60'000'000);
}

}  // namespace
