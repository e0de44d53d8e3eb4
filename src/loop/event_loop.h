// The one place where the host blocks: a small event loop over descriptors
// with their events, one-shot timers and the process's signals (as the
// descriptor a caught signal makes readable). Every wait of the host turns
// it: the program's idle waits on the line (through the real clock), the
// key wait, the hold and the pause. A part adds a descriptor of its own
// with watch(): every wait then also ends when that descriptor is ready,
// after its callback has run.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace loop {

// A deadline that never comes: the wait lasts until something is ready.
constexpr std::uint64_t never = UINT64_MAX;

using Handle = std::uint64_t;

// How one wait ended.
struct Woken {
    short revents = 0;       // the events of the descriptor the wait was for
    bool signalled = false;  // a caught signal arrived
    bool watched = false;    // a watched descriptor or a timer had its callback run
    bool failed = false;     // the wait itself failed (not on a signal)
};

class EventLoop {
public:
    // The descriptor readable whenever a caught signal arrived, and what
    // empties it; -1 when there is none (a test's signals).
    void watch_signals(int fd, std::function<void()> drain);

    // From now on every wait also watches `fd` for `events`; when it is
    // ready, `callback` runs with what it got and the wait ends.
    Handle watch(int fd, short events, std::function<void(short revents)> callback);
    // Once, at `deadline_ns` (monotonic_ns()), `callback` runs and the wait
    // that reached it ends.
    Handle at(std::uint64_t deadline_ns, std::function<void()> callback);
    // Forgets a watch or a timer; a handle already forgotten is ignored.
    void unwatch(Handle handle);

    // Blocks until `deadline_ns` (monotonic_ns(), or never), until `fd` (if
    // not -1) is ready for `events`, a caught signal arrives, or a watched
    // descriptor or a timer has its callback run. A deadline that has passed
    // still looks once at what is ready.
    Woken wait(std::uint64_t deadline_ns, int fd = -1, short events = 0);
    // A pause: as wait() for nothing but the deadline; while nothing is
    // watched, it sleeps to the deadline's absolute end, since a poll's
    // time-out would add a slack of 0.1 % of it (half a millisecond on a
    // 500 ms pause). A signal ends that sleep too (EINTR), but one that
    // came just before it is seen only at its end.
    Woken sleep_until(std::uint64_t deadline_ns);

private:
    struct Watch {
        Handle handle;
        int fd;
        short events;
        std::function<void(short)> callback;
    };
    struct Timer {
        Handle handle;
        std::uint64_t deadline_ns;
        std::function<void()> callback;
    };

    // Runs the timers that are due; true when one ran.
    bool run_due_timers();

    int signal_fd_ = -1;
    std::function<void()> drain_signals_;
    std::vector<Watch> watches_;
    std::vector<Timer> timers_;
    Handle next_handle_ = 1;
};

}  // namespace loop
