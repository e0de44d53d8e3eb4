// The real clock's waits: never before the deadline, and early when the
// descriptor becomes ready; its reading runs ahead a few milliseconds at
// most, and a wait catches up with it. Only orderings are checked, no
// durations.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include "line/real_clock.h"

namespace {

TEST(RealClock, SleepsUntilTheDeadline) {
    loop::EventLoop loop;
    host::RealClock clock(loop);
    const std::uint64_t deadline = clock.now_us() + 2000;
    clock.wait_until(deadline, -1, 0);
    EXPECT_GE(clock.now_us(), deadline);
}

TEST(RealClock, WakesWhenTheDescriptorIsReady) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    loop::EventLoop loop;
    host::RealClock clock(loop);
    const std::uint64_t deadline = clock.now_us() + 60'000'000;
    EXPECT_TRUE(clock.wait_until(deadline, fds[0], POLLIN));
    EXPECT_LT(clock.now_us(), deadline);
    close(fds[0]);
    close(fds[1]);
}

TEST(RealClock, PastDeadlineReturnsAtOnce) {
    loop::EventLoop loop;
    host::RealClock clock(loop);
    const std::uint64_t before = clock.now_us();
    clock.wait_until(0, -1, 0);
    EXPECT_LT(clock.now_us(), before + 60'000'000);
}

TEST(RealClock, RunsAheadAFewMillisecondsAtMost) {
    loop::EventLoop loop;
    host::RealClock clock(loop);
    const std::uint64_t start = clock.now_us();
    ASSERT_TRUE(clock.run_ahead_to(start + 1000));
    EXPECT_GE(clock.now_us(), start + 1000);
    EXPECT_LE(clock.ahead_us(), 1000u);
    EXPECT_FALSE(clock.run_ahead_to(clock.now_us() + 60'000'000));
    EXPECT_LT(clock.now_us(), start + 60'000'000);
}

// A wait ends when the host's time reaches the deadline, past the reading
// that ran ahead, with or without a descriptor.
TEST(RealClock, WaitCatchesUpWithAReadingThatRanAhead) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    loop::EventLoop loop;
    host::RealClock clock(loop);
    for (const int fd : {-1, fds[0]}) {
        const std::uint64_t start = clock.now_us();
        ASSERT_TRUE(clock.run_ahead_to(start + 2000));
        EXPECT_FALSE(clock.wait_until(start + 3000, fd, POLLIN));
        EXPECT_GE(clock.now_us(), start + 3000);
        EXPECT_EQ(clock.ahead_us(), 0u);
    }
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
