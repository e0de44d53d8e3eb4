#include "sim/controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "wire/commands.h"

namespace sim {

namespace {

constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

// How long a motion of `count` steps takes; at once when no rate is set.
std::uint64_t motion_duration_us(std::int16_t count, double step_rate) {
    if (!(step_rate > 0) || std::isinf(step_rate)) return 0;
    const double us = std::abs(static_cast<double>(count)) * 1e6 / step_rate;
    // Far beyond any run; keeps the conversion defined for absurd tiny rates.
    constexpr double longest_us = 1e18;
    return static_cast<std::uint64_t>(std::llround(std::min(us, longest_us)));
}

// The last time the clock can name; `never` means nothing is due.
constexpr std::uint64_t end_of_clock = never - 1;

// `after_us` behind `at_us`. A time beyond the end of the clock stays at its
// end instead of wrapping round to its start, so that an answer due there
// never comes before the answers ahead of it.
std::uint64_t later(std::uint64_t at_us, std::uint64_t after_us) {
    return after_us >= end_of_clock - std::min(at_us, end_of_clock) ? end_of_clock : at_us + after_us;
}

}  // namespace

PenState pen_after(const wire::Frame& frame, PenState pen) {
    const wire::Fields fields = wire::decode(frame);
    const std::int16_t count = fields.count;
    switch (fields.command) {
        case wire::rails_forward:
            pen.position.y += count;
            break;
        case wire::rails_back:
            pen.position.y -= count;
            break;
        case wire::carriage_left:
            pen.position.x -= count;
            break;
        case wire::carriage_right:
            pen.position.x += count;
            break;
        case wire::carriage_down:
            pen.height = std::max<std::int64_t>(0, pen.height - count);
            break;
        case wire::carriage_up:
            pen.height = std::max<std::int64_t>(0, pen.height + count);
            break;
        case wire::carriage_free:
            pen.height = 0;
            break;
    }
    return pen;
}

Controller::Controller(Settings s) : settings_(s) {}

std::optional<ReceivedFrame> Controller::receive(std::uint8_t byte, std::uint64_t now_us) {
    last_activity_us_ = std::max(last_activity_us_, now_us);
    std::optional<ReceivedFrame> window = decoder_.feed(byte);
    const DecoderCounts& counts = decoder_.counts();
    stats_.frames = counts.frames;
    stats_.bad_frames = counts.bad_frames;
    stats_.skipped_bytes = counts.skipped_bytes;
    if (window && window->good) act(window->bytes, now_us);
    return window;
}

void Controller::act(const wire::Frame& frame, std::uint64_t now_us) {
    chatter_armed_ = settings_.chatter_after_us > 0;
    const std::uint8_t command = frame[wire::command_at];
    if (wire::is_motion(command))
        run_motion(frame, now_us);
    else if (command == wire::carriage_free)
        stats_.pen_height = 0;
    else if (command != wire::stop_start)
        ++stats_.unknown_frames;
    // Stop and start leave the pen and the drawing as they are.
}

// Motions run one after another: a frame that arrives while one runs starts
// when it ends, and each is answered when it is done.
void Controller::run_motion(const wire::Frame& frame, std::uint64_t now_us) {
    ++stats_.motion_frames;
    const std::int16_t count = wire::count_of(frame);
    const std::uint64_t start = std::max(now_us, busy_until_us_);
    busy_until_us_ = later(start, motion_duration_us(count, settings_.step_rate));

    const PenState after = pen_after(frame, {stats_.position, stats_.pen_height});
    stats_.pen_height = after.height;
    if (after.position != stats_.position) move_pen(after.position);

    if (settings_.answer) {
        for (int i = 0; i < settings_.answers_per_frame; ++i)
            replies_.push_back({busy_until_us_, settings_.answer_byte});
    }
    last_activity_us_ = std::max(last_activity_us_, busy_until_us_);
}

void Controller::move_pen(Point to) {
    const bool drawn = stats_.pen_height == 0;
    const auto length =
        static_cast<std::uint64_t>(std::abs(to.x - stats_.position.x) + std::abs(to.y - stats_.position.y));
    if (settings_.keep == Keep::every_move)
        drawing_.segments.push_back({stats_.position, to, drawn});
    else if (settings_.keep == Keep::strokes)
        drawing_.strokes.add(stats_.position, to, drawn);
    if (drawn) {
        ++stats_.segments_drawn;
        stats_.drawn_length += length;
    } else {
        ++stats_.segments_travelled;
        stats_.travel_length += length;
    }
    stats_.position = to;
}

// Job starts are counted in moves (or corners) made since the start, so
// that they stay right as the front of the drawing is dropped.
void Controller::begin_job() {
    if (settings_.keep == Keep::nothing) return;
    const bool moves = settings_.keep == Keep::every_move;
    Strokes& strokes = drawing_.strokes;
    job_starts_.push_back(moves ? segments_dropped_ + drawing_.segments.size()
                                : strokes.dropped() + strokes.corners());
    // The job's part starts at the pen's position now, the last corner.
    if (!moves) strokes.pin_last();
    if (job_starts_.size() <= kept_jobs) return;
    job_starts_.pop_front();
    ++drawing_.jobs_dropped;
    const std::uint64_t first = job_starts_.front();
    if (moves) {
        const auto cut = static_cast<std::ptrdiff_t>(first - segments_dropped_);
        drawing_.segments.erase(drawing_.segments.begin(), drawing_.segments.begin() + cut);
        segments_dropped_ = first;
    } else if (first > strokes.dropped()) {
        // The oldest kept job starts from the pen's position then: the
        // corner made before its first, pinned there.
        strokes.drop_before(first - 1 - strokes.dropped());
    }
}

// The chatter byte goes out once the line has been quiet long enough after a
// command, and never while an answer is still owed.
std::uint64_t Controller::chatter_due_us() const {
    if (!chatter_armed_ || !replies_.empty()) return never;
    return later(last_activity_us_, settings_.chatter_after_us);
}

bool Controller::reply_ready(std::uint64_t now_us) const { return next_reply_us() <= now_us; }

std::uint8_t Controller::take_reply() {
    if (!replies_.empty()) {
        const std::uint8_t byte = replies_.front().byte;
        replies_.pop_front();
        ++stats_.replies_sent;
        return byte;
    }
    if (chatter_armed_) {
        chatter_armed_ = false;
        ++stats_.chatter_sent;
        return settings_.chatter_byte;
    }
    return 0;
}

std::uint64_t Controller::next_reply_us() const {
    if (!replies_.empty()) return replies_.front().due_us;
    return chatter_due_us();
}

}  // namespace sim
