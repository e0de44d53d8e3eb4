// A model of the plotter's motion controller: it decodes the program's
// frames, moves the pen, records what it draws, and answers each motion frame
// once the motion is done. Time comes from the caller, in microseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/frame_decoder.h"

namespace sim {

// Where the pen carriage starts: raised, so that moves before the first
// "free" or "down" travel without drawing.
inline constexpr std::int64_t initial_pen_height = 10;

struct Settings {
    double step_rate = 0;             // steps per second; 0 = every motion done at once
    bool answer = true;               // false: never answer (to test time-outs)
    int answers_per_frame = 1;        // 2: answers twice (misbehaving controller)
    std::uint8_t answer_byte = 0x06;
    // Unsolicited byte sent once after this much quiet following a command;
    // 0 = never. Stands for a controller that chatters between commands.
    std::uint64_t chatter_after_us = 0;
    std::uint8_t chatter_byte = '?';
};

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Point&) const = default;
};

// One axis move of the pen; `drawn` when the pen was on the paper.
struct Segment {
    Point from;
    Point to;
    bool drawn = false;
    bool operator==(const Segment&) const = default;
};

struct Drawing {
    std::vector<Segment> segments;   // in the order they were made
};

struct Stats {
    std::uint64_t frames = 0;           // frames with a good checksum
    std::uint64_t bad_frames = 0;
    std::uint64_t skipped_bytes = 0;    // bytes in no good frame
    std::uint64_t motion_frames = 0;
    std::uint64_t unknown_frames = 0;   // good checksum, unknown command
    std::uint64_t replies_sent = 0;     // answer bytes taken
    std::uint64_t chatter_sent = 0;     // unsolicited bytes taken
    std::uint64_t drawn_length = 0;     // steps moved with the pen on the paper
    std::uint64_t travel_length = 0;    // steps moved with the pen raised
    std::uint64_t segments_drawn = 0;
    std::uint64_t segments_travelled = 0;
    std::int64_t pen_height = initial_pen_height;  // 0 = on the paper
    Point position;                     // after every motion received so far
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
PenState pen_after(const Frame& frame, PenState pen);

class Controller {
public:
    explicit Controller(Settings s = {});

    // A byte from the program. Returns the frame window it completes, if any,
    // so that a caller can keep a trace.
    std::optional<ReceivedFrame> receive(std::uint8_t byte, std::uint64_t now_us);
    bool reply_ready(std::uint64_t now_us) const;
    std::uint8_t take_reply();                 // precondition: reply_ready
    std::uint64_t next_reply_us() const;       // UINT64_MAX when nothing is due

    const Drawing& drawing() const { return drawing_; }
    const Stats& stats() const { return stats_; }
    const Settings& settings() const { return settings_; }
    // Where the decoder stands in the byte stream (for tools that tamper with
    // frames on the way in).
    const FrameDecoder& decoder() const { return decoder_; }

private:
    struct Reply {
        std::uint64_t due_us;
        std::uint8_t byte;
    };

    void act(const Frame& frame, std::uint64_t now_us);
    void run_motion(const Frame& frame, std::uint64_t now_us);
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
};

}  // namespace sim
