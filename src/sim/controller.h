// A model of the plotter's motion controller: it decodes the program's
// frames, moves the pen, records what it draws, and answers each motion frame
// once the motion is done. Time comes from the caller, in microseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/frame_decoder.h"
#include "sim/strokes.h"

namespace sim {

// Where the pen carriage starts: raised, so that moves before the first
// "free" or "down" travel without drawing.
inline constexpr std::int64_t initial_pen_height = 10;

// How many jobs the drawing keeps: each job starts a new part of it, and the
// parts of older jobs are dropped, so that a program that plots again and
// again keeps a drawing of bounded size.
inline constexpr std::size_t kept_jobs = 4;

// What the controller keeps of the moves it makes; the counts are kept
// whatever it is.
enum class Keep {
    every_move,  // each move as a segment (for following single motions)
    strokes,     // joined moves as strokes, straight runs merged (a picture)
    nothing,     // no drawing at all (a dry run that wants only the counts)
};

struct Settings {
    double step_rate = 0;       // steps per second; 0 = every motion done at once
    bool answer = true;         // false: never answer (to test time-outs)
    int answers_per_frame = 1;  // 2: answers twice (misbehaving controller)
    std::uint8_t answer_byte = 0x06;
    // Unsolicited byte sent once after this much quiet following a command;
    // 0 = never. Stands for a controller that chatters between commands.
    std::uint64_t chatter_after_us = 0;
    std::uint8_t chatter_byte = '?';
    Keep keep = Keep::every_move;
};

// The same settings with no drawing kept: what counts alone needs.
inline Settings counting_only(Settings s) {
    s.keep = Keep::nothing;
    return s;
}

// One axis move of the pen; `drawn` when the pen was on the paper.
struct Segment {
    Point from;
    Point to;
    bool drawn = false;
    bool operator==(const Segment&) const = default;
};

struct Drawing {
    std::vector<Segment> segments;   // Keep::every_move: in the order they were made
    Strokes strokes;                 // Keep::strokes
    std::uint64_t jobs_dropped = 0;  // older jobs whose moves are no longer kept
};

struct Stats {
    std::uint64_t frames = 0;  // frames with a good checksum
    std::uint64_t bad_frames = 0;
    std::uint64_t skipped_bytes = 0;  // bytes in no good frame
    std::uint64_t motion_frames = 0;
    std::uint64_t unknown_frames = 0;  // good checksum, unknown command
    std::uint64_t replies_sent = 0;    // answer bytes taken
    std::uint64_t chatter_sent = 0;    // unsolicited bytes taken
    std::uint64_t drawn_length = 0;    // steps moved with the pen on the paper
    std::uint64_t travel_length = 0;   // steps moved with the pen raised
    std::uint64_t segments_drawn = 0;
    std::uint64_t segments_travelled = 0;
    std::int64_t pen_height = initial_pen_height;  // 0 = on the paper
    Point position;                                // after every motion received so far
};

// The pen as the frames move it: where it stands and how high the carriage
// is (0 = on the paper).
struct PenState {
    Point position;
    std::int64_t height = initial_pen_height;
    bool operator==(const PenState&) const = default;
};

// What a good frame does to the pen: a motion moves it along one axis or
// lowers or raises the carriage (never below the paper), free sets it down;
// every other frame leaves it as it is.
PenState pen_after(const wire::Frame& frame, PenState pen);

class Controller {
public:
    explicit Controller(Settings s = {});

    // A byte from the program. Returns the frame window it completes, if any,
    // so that a caller can keep a trace.
    std::optional<ReceivedFrame> receive(std::uint8_t byte, std::uint64_t now_us);
    bool reply_ready(std::uint64_t now_us) const;
    std::uint8_t take_reply();            // precondition: reply_ready
    std::uint64_t next_reply_us() const;  // UINT64_MAX when nothing is due

    const Drawing& drawing() const { return drawing_; }
    const Stats& stats() const { return stats_; }
    const Settings& settings() const { return settings_; }
    // Where the decoder stands in the byte stream (for tools that tamper with
    // frames on the way in).
    const FrameDecoder& decoder() const { return decoder_; }

    // A new job begins: the drawing keeps it and the kept_jobs - 1 jobs
    // before it, with the moves between them, and drops what came earlier.
    void begin_job();

private:
    struct Reply {
        std::uint64_t due_us;
        std::uint8_t byte;
    };

    void act(const wire::Frame& frame, std::uint64_t now_us);
    void run_motion(const wire::Frame& frame, std::uint64_t now_us);
    void move_pen(Point to);
    std::uint64_t chatter_due_us() const;

    Settings settings_;
    FrameDecoder decoder_;
    Drawing drawing_;
    Stats stats_;
    std::deque<Reply> replies_;
    std::uint64_t busy_until_us_ = 0;     // end of the last queued motion
    std::uint64_t last_activity_us_ = 0;  // last command or answer
    bool chatter_armed_ = false;
    std::deque<std::uint64_t> job_starts_;  // where each kept job's moves begin
    std::uint64_t segments_dropped_ = 0;
};

}  // namespace sim
