/*
 * Keeps the latest face, the strokes and the plan under one mutex, each with a version or epoch
 * that moves when it is replaced. Writers change the data and then call changed(), which counts
 * the change and wakes the waiters. A reader passes its StreamPosition to catch_up, gets what
 * differs from it and goes on from the `next` it is given, so the board keeps no record of its
 * readers.
 */
#include "web/snapshot_board.h"

#include <algorithm>

namespace web {

SnapshotBoard::SnapshotBoard(std::size_t stroke_limit) : stroke_limit_(stroke_limit) {}

// The predicate in wait_for_change reads changes_, so it may only move under mutex_.
void SnapshotBoard::changed() {
    ++changes_;
    change_.notify_all();
}

void SnapshotBoard::publish(const FaceState& face) {
    std::lock_guard lock(mutex_);
    if (face == face_) return;
    // The screen has a version of its own so that a change elsewhere in the face does not send the
    // cells again.
    if (face.cells != face_.cells || face.cursor_col != face_.cursor_col ||
        face.cursor_row != face_.cursor_row)
        ++screen_version_;
    face_ = face;
    ++face_version_;
    changed();
}

void SnapshotBoard::add_strokes(const std::vector<Stroke>& strokes) {
    if (strokes.empty()) return;
    std::lock_guard lock(mutex_);
    // The inner min keeps the unsigned subtraction from wrapping. With a limit of 100, 95 strokes
    // kept and 8 arriving, room is 5: five are taken and strokes_cut_ is set.
    const std::size_t room = stroke_limit_ - std::min(stroke_limit_, strokes_.size());
    const std::size_t taken = std::min(room, strokes.size());
    strokes_.insert(strokes_.end(), strokes.begin(), strokes.begin() + static_cast<std::ptrdiff_t>(taken));
    if (taken < strokes.size()) strokes_cut_ = true;
    changed();
}

void SnapshotBoard::clear_strokes() {
    std::lock_guard lock(mutex_);
    strokes_.clear();
    strokes_cut_ = false;
    // The count alone could not tell a new job that has already grown past a stream's old
    // position; the new epoch does.
    ++epoch_;
    changed();
}

void SnapshotBoard::set_plan(std::vector<Stroke> plan) {
    if (plan.size() > stroke_limit_) plan.resize(stroke_limit_);
    std::lock_guard lock(mutex_);
    plan_ = std::move(plan);
    ++plan_version_;
    changed();
}

void SnapshotBoard::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed();
}

namespace {

// Up to `room` of `all` from `from` on, appended to `out`.
std::size_t copy_from(const std::vector<Stroke>& all, std::size_t from, std::size_t room,
                      std::vector<Stroke>& out) {
    const std::size_t count = std::min(room, all.size() - std::min(from, all.size()));
    // `from` must not exceed all.size(), since the iterator is formed even when nothing is copied;
    // catch_up resets a larger one to 0 first.
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(from);
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(count));
    return count;
}

}  // namespace

CatchUp SnapshotBoard::catch_up(const StreamPosition& from, std::size_t max_strokes) const {
    CatchUp up;
    std::lock_guard lock(mutex_);
    up.next = from;
    // Versions are compared for being different, not older, because a position read from an event
    // id may be ahead of this board.
    if (from.face_version != face_version_) up.face = face_;
    up.with_screen = from.screen_version != screen_version_;
    if (up.with_screen) up.face = face_;
    up.next.face_version = face_version_;
    up.next.screen_version = screen_version_;

    std::size_t strokes_from = from.strokes;
    // A count beyond the strokes kept cannot belong to this series either, so the page starts over
    // from 0.
    if (from.epoch != epoch_ || strokes_from > strokes_.size()) {
        up.strokes_reset = true;
        strokes_from = 0;
    }
    up.strokes_from = strokes_from;
    const std::size_t strokes = copy_from(strokes_, strokes_from, max_strokes, up.strokes);
    up.next.epoch = epoch_;
    up.next.strokes = strokes_from + strokes;
    up.strokes_cut = strokes_cut_;

    std::size_t plan_from = from.plan;
    if (from.plan_version != plan_version_ || plan_from > plan_.size()) {
        up.plan_reset = true;
        plan_from = 0;
    }
    up.plan_from = plan_from;
    // The plan gets what the strokes left of the bound: with 4000 allowed and 3000 strokes copied,
    // at most 1000 of the plan go along. Strokes never exceed the bound, so this cannot wrap.
    const std::size_t plan = copy_from(plan_, plan_from, max_strokes - strokes, up.plan);
    up.next.plan_version = plan_version_;
    up.next.plan = plan_from + plan;
    up.more = up.next.strokes < strokes_.size() || up.next.plan < plan_.size();
    return up;
}

bool SnapshotBoard::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::uint64_t SnapshotBoard::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

std::uint64_t SnapshotBoard::wait_for_change(std::uint64_t seen, std::chrono::milliseconds timeout,
                                             const std::atomic<bool>& give_up) const {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so a change made since the caller read `seen`
    // returns at once.
    change_.wait_for(lock, timeout, [&] { return changes_ != seen || closed_ || give_up; });
    return changes_;
}

// Taking the lock orders the waker's `give_up` before a waiter's look at it.
void SnapshotBoard::wake_waiters() {
    std::lock_guard lock(mutex_);
    change_.notify_all();
}

}  // namespace web
