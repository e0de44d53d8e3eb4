// The run as the web face sees it, handed from the session's thread to the
// server's: the session publishes into it and never waits for a page; each
// event stream takes from it what it has not sent yet. One mutex guards it,
// held only to copy values in or out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "web/face_state.h"

namespace web {

// How far one event stream has come. Zeros are a stream that has sent
// nothing: every count of the board starts at 1.
struct StreamPosition {
    std::uint64_t screen_version = 0;  // the cells and the cursor
    std::uint64_t face_version = 0;    // all of the face but the strokes
    std::uint32_t epoch = 0;           // the strokes' series: a new job clears them
    std::size_t strokes = 0;
    std::uint32_t plan_version = 0;
    std::size_t plan = 0;
    bool operator==(const StreamPosition&) const = default;
};

// What a stream has yet to send, up to a bound of strokes.
struct CatchUp {
    std::optional<FaceState> face;
    bool with_screen = false;    // the face's cells changed too: the screen goes with it
    bool strokes_reset = false;  // the page forgets its strokes first
    std::size_t strokes_from = 0;
    std::vector<Stroke> strokes;
    bool plan_reset = false;
    std::size_t plan_from = 0;
    std::vector<Stroke> plan;
    bool strokes_cut = false;  // the board stopped keeping strokes: the picture is incomplete
    bool more = false;         // strokes left over for the next event
    StreamPosition next;
    bool empty() const { return !face && !strokes_reset && strokes.empty() && !plan_reset && plan.empty(); }
};

class SnapshotBoard {
public:
    // Keeps at most `stroke_limit` strokes of a job (and of its plan).
    explicit SnapshotBoard(std::size_t stroke_limit = 2'000'000);

    // The session's side. Each call only copies under the lock.
    void publish(const FaceState& face);  // a new version only if it changed
    void add_strokes(const std::vector<Stroke>& strokes);
    void clear_strokes();  // a new job: the strokes start again
    void set_plan(std::vector<Stroke> plan);
    // The run ends: waiters wake and streams finish.
    void close();

    // The server's side.
    CatchUp catch_up(const StreamPosition& from, std::size_t max_strokes) const;
    bool closed() const;
    // A number that grows with every change.
    std::uint64_t changes() const;
    // Waits until changes() passes `seen`, the board closes, `give_up` is
    // set (and wake_waiters() called) or `timeout` has passed; the current
    // changes().
    std::uint64_t wait_for_change(std::uint64_t seen, std::chrono::milliseconds timeout,
                                  const std::atomic<bool>& give_up) const;
    void wake_waiters();

private:
    void changed();  // with the lock held

    const std::size_t stroke_limit_;
    mutable std::mutex mutex_;
    mutable std::condition_variable change_;
    std::uint64_t changes_ = 1;
    FaceState face_;
    std::uint64_t face_version_ = 1;
    std::uint64_t screen_version_ = 1;
    std::uint32_t epoch_ = 1;
    std::vector<Stroke> strokes_;
    bool strokes_cut_ = false;
    std::uint32_t plan_version_ = 1;
    std::vector<Stroke> plan_;
    bool closed_ = false;
};

}  // namespace web
