#include "web/event_stream.h"

#include <algorithm>
#include <cstring>

namespace web {

EventStream::EventStream(const SnapshotBoard& board, StreamPosition from, bool view_only,
                         std::chrono::milliseconds push_interval, std::chrono::milliseconds keep_alive)
    : board_(board),
      position_(from),
      view_only_(view_only),
      push_interval_(push_interval),
      keep_alive_(keep_alive) {}

// Whether there is something to send now. Changes are sent at most once
// in half a push interval (the pusher wakes the streams once an interval),
// a backlog as fast as the page takes it.
bool EventStream::fill(Clock::time_point now) {
    pending_.clear();
    offset_ = 0;
    const bool throttled =
        hello_sent_ && !catching_up_ && now - last_update_ < push_interval_ / 2 && !board_.closed();
    if (!throttled) {
        const CatchUp up = board_.catch_up(position_, strokes_per_event);
        if (!up.empty() || !hello_sent_) {
            pending_ = update_event(up, !hello_sent_, view_only_);
            position_ = up.next;
            hello_sent_ = true;
            catching_up_ = up.more;
            last_update_ = last_sent_ = now;
            return true;
        }
    }
    if (now - last_sent_ >= keep_alive_) {
        pending_ = keep_alive_event;
        last_sent_ = now;
        return true;
    }
    return false;
}

EventStream::Next EventStream::next(char* out, std::size_t max, std::size_t& count, Clock::time_point now) {
    count = 0;
    if (offset_ == pending_.size() && !fill(now)) return board_.closed() ? Next::end : Next::wait;
    count = std::min(max, pending_.size() - offset_);
    std::memcpy(out, pending_.data() + offset_, count);
    offset_ += count;
    return Next::bytes;
}

}  // namespace web
