// One page's event stream: what it has sent, and the next bytes for the
// server to put on its socket. Between two changes it waits suspended, and
// it sends at most once a push interval unless it is catching up.
#pragma once

#include <chrono>
#include <string>

#include "web/page_events.h"
#include "web/snapshot_board.h"

namespace web {

class EventStream {
public:
    using Clock = std::chrono::steady_clock;

    EventStream(const SnapshotBoard& board, StreamPosition from, bool view_only,
                std::chrono::milliseconds push_interval, std::chrono::milliseconds keep_alive);

    enum class Next { bytes, wait, end };
    // Copies up to `max` bytes of what is due into `out` (their count in
    // `count`): bytes; nothing is due now: wait; the board has closed and
    // everything was sent: end.
    Next next(char* out, std::size_t max, std::size_t& count, Clock::time_point now);

private:
    bool fill(Clock::time_point now);

    const SnapshotBoard& board_;
    StreamPosition position_;
    const bool view_only_;
    const std::chrono::milliseconds push_interval_, keep_alive_;
    bool hello_sent_ = false;
    bool catching_up_ = false;
    std::string pending_;
    std::size_t offset_ = 0;
    Clock::time_point last_update_{}, last_sent_{};
};

}  // namespace web
