// The event loop: a wait ends for the descriptor it is for, for a watched
// one (after its callback), for a timer and for a signal's descriptor
// (which it empties); a forgotten watch no longer wakes it. Only orderings
// are checked, no durations.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "loop/event_loop.h"
#include "process/monotonic_time.h"

namespace {

constexpr std::uint64_t minute_ns = 60'000'000'000;

struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    void poke() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    int read_end() const { return fds[0]; }
    bool drain() {
        char c;
        bool any = false;
        while (read(fds[0], &c, 1) == 1) any = true;
        return any;
    }
    int fds[2];
};

TEST(EventLoop, WaitEndsAtTheDeadlineOrForItsDescriptor) {
    loop::EventLoop loop;
    const std::uint64_t deadline = host::monotonic_ns() + 2'000'000;
    EXPECT_EQ(loop.wait(deadline).revents, 0);
    EXPECT_GE(host::monotonic_ns(), deadline);
    const std::uint64_t slept_to = host::monotonic_ns() + 2'000'000;
    loop.sleep_until(slept_to);
    EXPECT_GE(host::monotonic_ns(), slept_to);

    Pipe line;
    line.poke();
    const std::uint64_t far = host::monotonic_ns() + minute_ns;
    EXPECT_EQ(loop.wait(far, line.read_end(), POLLIN).revents, POLLIN);
    // A deadline already past still looks at what is ready.
    EXPECT_EQ(loop.wait(0, line.read_end(), POLLIN).revents, POLLIN);
    EXPECT_LT(host::monotonic_ns(), far);
}

TEST(EventLoop, AWatchedDescriptorRunsItsCallbackAndEndsTheWait) {
    loop::EventLoop loop;
    Pipe web;
    int called = 0;
    const loop::Handle handle = loop.watch(web.read_end(), POLLIN, [&](short revents) {
        EXPECT_EQ(revents, POLLIN);
        web.drain();
        ++called;
    });
    web.poke();
    const loop::Woken woken = loop.wait(loop::never);
    EXPECT_TRUE(woken.watched);
    EXPECT_EQ(called, 1);
    // While watched, a pause is a wait too, so that the part is heard.
    web.poke();
    EXPECT_TRUE(loop.sleep_until(host::monotonic_ns() + minute_ns).watched);
    EXPECT_EQ(called, 2);
    loop.unwatch(handle);
    web.poke();
    EXPECT_FALSE(loop.wait(0).watched);
    EXPECT_EQ(called, 2);
    loop.unwatch(handle);  // twice is harmless
}

TEST(EventLoop, ACallbackMayForgetItsOwnWatch) {
    loop::EventLoop loop;
    Pipe a, b;
    loop::Handle second = 0;
    int heard = 0;
    loop.watch(a.read_end(), POLLIN, [&](short) {
        ++heard;
        loop.unwatch(second);
    });
    second = loop.watch(b.read_end(), POLLIN, [&](short) { ++heard; });
    a.poke();
    b.poke();
    loop.wait(loop::never);
    EXPECT_EQ(heard, 1);
}

TEST(EventLoop, ATimerRunsOnceAtItsDeadlineAndEndsTheWait) {
    loop::EventLoop loop;
    int fired = 0;
    const std::uint64_t at = host::monotonic_ns() + 2'000'000;
    loop.at(at, [&] { ++fired; });
    EXPECT_TRUE(loop.wait(loop::never).watched);
    EXPECT_GE(host::monotonic_ns(), at);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(loop.wait(0).watched);
    const loop::Handle forgotten = loop.at(host::monotonic_ns(), [&] { ++fired; });
    loop.unwatch(forgotten);
    loop.wait(0);
    EXPECT_EQ(fired, 1);
}

TEST(EventLoop, ASignalsDescriptorEndsTheWaitAndIsEmptied) {
    loop::EventLoop loop;
    Pipe signals;
    loop.watch_signals(signals.read_end(), [&] { signals.drain(); });
    Pipe line;
    signals.poke();
    const loop::Woken woken = loop.wait(host::monotonic_ns() + minute_ns, line.read_end(), POLLIN);
    EXPECT_TRUE(woken.signalled);
    EXPECT_EQ(woken.revents, 0);
    EXPECT_FALSE(signals.drain());
}

}  // namespace
