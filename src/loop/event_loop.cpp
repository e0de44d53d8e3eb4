/*
 * Gathers descriptors, one-shot timers and the signal descriptor into one ppoll call and runs the
 * callbacks of what came due. A wait runs overdue timers first, then blocks no longer than the
 * earliest deadline, then drains signals, serves the ready descriptors and looks at the timers
 * again. Callbacks run inside the wait and may change the lists being served, so the code keeps
 * handles, not iterators, across a call.
 */
#include "loop/event_loop.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

#include "process/monotonic_time.h"

namespace loop {

namespace {

timespec timespec_of(std::uint64_t ns) {
    timespec at{};
    at.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    at.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    return at;
}

}  // namespace

void EventLoop::watch_signals(int fd, std::function<void()> drain) {
    signal_fd_ = fd;
    drain_signals_ = std::move(drain);
}

// Watches and timers draw their handles from one counter, so unwatch() can search both lists
// without being told which kind it was given.
Handle EventLoop::watch(int fd, short events, std::function<void(short)> callback) {
    watches_.push_back({next_handle_, fd, events, std::move(callback)});
    return next_handle_++;
}

Handle EventLoop::at(std::uint64_t deadline_ns, std::function<void()> callback) {
    timers_.push_back({next_handle_, deadline_ns, std::move(callback)});
    return next_handle_++;
}

void EventLoop::unwatch(Handle handle) {
    std::erase_if(watches_, [handle](const Watch& w) { return w.handle == handle; });
    std::erase_if(timers_, [handle](const Timer& t) { return t.handle == handle; });
}

bool EventLoop::run_due_timers() {
    bool ran = false;
    // Read once for the whole pass: a timer that a callback sets for later than this instant stays
    // for a later call. Due timers run in the order they were added, not by deadline.
    const std::uint64_t now = host::monotonic_ns();
    // A callback may add or forget timers: each due one is taken out first.
    for (auto due = std::find_if(timers_.begin(), timers_.end(),
                                 [now](const Timer& t) { return t.deadline_ns <= now; });
         due != timers_.end(); due = std::find_if(timers_.begin(), timers_.end(),
                                                  [now](const Timer& t) { return t.deadline_ns <= now; })) {
        const std::function<void()> callback = std::move(due->callback);
        timers_.erase(due);
        callback();
        ran = true;
    }
    return ran;
}

Woken EventLoop::wait(std::uint64_t deadline_ns, int fd, short events) {
    Woken woken;
    if (run_due_timers()) {
        woken.watched = true;
        return woken;
    }
    for (const Timer& t : timers_) deadline_ns = std::min(deadline_ns, t.deadline_ns);
    // The descriptor waited for first, then the signals', then the watches.
    std::vector<pollfd> fds;
    fds.reserve(2 + watches_.size());
    // ppoll skips negative descriptors, so -1 in either of the first two slots needs no special
    // case, and watch i stays at fds[i + 2].
    fds.push_back({fd, events, 0});
    fds.push_back({signal_fd_, POLLIN, 0});
    for (const Watch& w : watches_) fds.push_back({w.fd, w.events, 0});
    timespec timeout{};
    if (deadline_ns != never) {
        const std::uint64_t now = host::monotonic_ns();
        // The subtraction is unsigned: a deadline already past would wrap to a huge time-out, so
        // it becomes 0.
        timeout = timespec_of(deadline_ns > now ? deadline_ns - now : 0);
    }
    const int n = ppoll(fds.data(), fds.size(), deadline_ns == never ? nullptr : &timeout, nullptr);
    if (n < 0) {
        woken.signalled = errno == EINTR;
        woken.failed = !woken.signalled;
        return woken;
    }
    woken.revents = fds[0].revents;
    if (fds[1].revents) {
        woken.signalled = true;
        if (drain_signals_) drain_signals_();
    }
    // A callback may watch or forget descriptors: the handles are taken first.
    std::vector<std::pair<Handle, short>> ready;
    for (std::size_t i = 0; i < watches_.size(); ++i)
        if (fds[i + 2].revents) ready.emplace_back(watches_[i].handle, fds[i + 2].revents);
    for (const auto& entry : ready) {
        const Handle handle = entry.first;
        const auto w = std::find_if(watches_.begin(), watches_.end(),
                                    [handle](const Watch& x) { return x.handle == handle; });
        if (w == watches_.end()) continue;
        // A copy, since the callback may unwatch itself or add a watch that reallocates the
        // vector, which would destroy the function while it runs.
        const std::function<void(short)> callback = w->callback;
        callback(entry.second);
        woken.watched = true;
    }
    woken.watched |= run_due_timers();
    return woken;
}

Woken EventLoop::sleep_until(std::uint64_t deadline_ns) {
    if (!watches_.empty() || !timers_.empty() || deadline_ns == never) return wait(deadline_ns);
    Woken woken;
    const timespec end = timespec_of(deadline_ns);
    // clock_nanosleep returns its error number directly and does not set errno.
    woken.signalled = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR;
    return woken;
}

}  // namespace loop
