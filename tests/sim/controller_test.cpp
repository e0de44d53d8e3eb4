/*
 * Feeds encoded command frames byte by byte to a simulated plotter controller and checks its
 * position, its drawing, its counts and its answers. Time is only a number handed in with the
 * bytes, so no test waits on a clock: send gives the arrival time, and take_all_ready collects the
 * answers due by a chosen time. A good motion frame moves the position, adds a drawn or travelled
 * segment according to the pen's height, and queues an answer for when the motion is done. Each
 * test builds its own controller, so no state passes between tests.
 */
#include "sim/controller.h"

#include <gtest/gtest.h>

#include <limits>

#include "frames.h"

namespace sim {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in Segment's own
// namespace; elsewhere a failed comparison would not use it.
void PrintTo(const Segment& s, std::ostream* os) {
    *os << (s.drawn ? "draw " : "travel ") << "(" << s.from.x << "," << s.from.y << ")->(" << s.to.x << ","
        << s.to.y << ")";
}
}  // namespace sim

namespace {

// The value next_reply_us gives when no answer is pending. Tests pass nothing_due - 1 to
// reply_ready as the latest time that is still a real one.
constexpr std::uint64_t nothing_due = std::numeric_limits<std::uint64_t>::max();

// Every byte of the frame carries the same time, so the frame is complete at exactly now_us and
// due times can be worked out from it.
void send(sim::Controller& c, const wire::Frame& f, std::uint64_t now_us = 0) {
    for (std::uint8_t b : f) c.receive(b, now_us);
}

// Takes answers until none is due at now_us. Later ones stay queued, so a test can call this again
// with a later time.
std::vector<std::uint8_t> take_all_ready(sim::Controller& c, std::uint64_t now_us) {
    std::vector<std::uint8_t> out;
    while (c.reply_ready(now_us)) out.push_back(c.take_reply());
    return out;
}

TEST(Controller, AxisMovesFollowTheCommandCharacters) {
    sim::Controller c;
    send(c, frames::encode("F 40"));   // rails forward: +Y
    send(c, frames::encode("R 300"));  // carriage right: +X
    send(c, frames::encode("B 5"));    // rails back: -Y
    send(c, frames::encode("L -10"));  // carriage left by a negative count: +X
    // x is 300 + 10, as a negative count to the left moves right; y is 40 - 5.
    EXPECT_EQ(c.stats().position, (sim::Point{310, 35}));
    EXPECT_EQ(c.stats().motion_frames, 4u);
    EXPECT_EQ(c.stats().frames, 4u);
}

TEST(Controller, PenStartsRaisedSoMovesTravel) {
    sim::Controller c;
    send(c, frames::encode("F 40"));
    ASSERT_EQ(c.drawing().segments.size(), 1u);
    EXPECT_EQ(c.drawing().segments[0], (sim::Segment{{0, 0}, {0, 40}, false}));
    EXPECT_EQ(c.stats().travel_length, 40u);
    EXPECT_EQ(c.stats().drawn_length, 0u);
}

TEST(Controller, FreeDrawsUpTravelsDownDraws) {
    sim::Controller c;
    send(c, frames::encode("free"));
    send(c, frames::encode("R 10"));  // drawn
    send(c, frames::encode("stop"));  // changes nothing
    send(c, frames::encode("start"));
    send(c, frames::encode("F 5"));     // still drawn
    send(c, frames::encode("up 1"));    // up: height 1
    send(c, frames::encode("L 10"));    // travel
    send(c, frames::encode("down 1"));  // down to the paper again
    send(c, frames::encode("B 5"));     // drawn
    const std::vector<sim::Segment> expected = {
        {{0, 0}, {10, 0}, true},
        {{10, 0}, {10, 5}, true},
        {{10, 5}, {0, 5}, false},
        {{0, 5}, {0, 0}, true},
    };
    // The drawn moves add up to 10 + 5 + 5 = 20 and the single travel is 10. "stop" and "start" in
    // between neither lift the pen nor add a segment.
    EXPECT_EQ(c.drawing().segments, expected);
    EXPECT_EQ(c.stats().segments_drawn, 3u);
    EXPECT_EQ(c.stats().segments_travelled, 1u);
    EXPECT_EQ(c.stats().drawn_length, 20u);
    EXPECT_EQ(c.stats().travel_length, 10u);
    EXPECT_EQ(c.stats().pen_height, 0);
}

// Lowering past the paper stops at it: after down 5 from the paper, up 5
// leaves the pen 5 counts above it.
TEST(Controller, PenDoesNotGoBelowThePaper) {
    sim::Controller c;
    send(c, frames::encode("free"));
    send(c, frames::encode("down 5"));
    EXPECT_EQ(c.stats().pen_height, 0);
    send(c, frames::encode("up 5"));
    send(c, frames::encode("F 3"));
    EXPECT_EQ(c.stats().pen_height, 5);
    ASSERT_EQ(c.drawing().segments.size(), 1u);
    EXPECT_FALSE(c.drawing().segments[0].drawn);
}

TEST(Controller, LoweringTheStartHeightReachesThePaper) {
    sim::Controller c;
    // Command '5' lowers the pen. Lowering by the whole starting height gets it to the paper
    // without a "free" frame, so the next move draws.
    send(c, frames::encode('5', static_cast<int>(sim::initial_pen_height), frames::motion_speed));
    send(c, frames::encode("R 2"));
    ASSERT_EQ(c.drawing().segments.size(), 1u);
    EXPECT_TRUE(c.drawing().segments[0].drawn);
}

TEST(Controller, ZeroCountIsAnsweredButDrawsNothing) {
    sim::Controller c;
    // The sender waits for an answer to a motion whatever its count, so a count of 0 must still
    // give the answer byte.
    send(c, frames::encode("F 0"));
    EXPECT_TRUE(c.drawing().segments.empty());
    EXPECT_EQ(take_all_ready(c, 0), std::vector<std::uint8_t>{0x06});
}

TEST(Controller, AtZeroRateEachMotionIsAnsweredAtOnce) {
    sim::Controller c;
    send(c, frames::encode("F 40"), 5000);
    // The default settings have no step rate, so a motion takes no time and its answer is due at
    // the arrival time, 5000.
    EXPECT_EQ(c.next_reply_us(), 5000u);
    EXPECT_EQ(take_all_ready(c, 5000), std::vector<std::uint8_t>{0x06});
    EXPECT_EQ(c.next_reply_us(), nothing_due);
    EXPECT_EQ(c.stats().replies_sent, 1u);
}

TEST(Controller, OnlyMotionFramesAreAnswered) {
    sim::Controller c;
    send(c, frames::encode("start"));
    send(c, frames::encode("free"));
    send(c, frames::encode("stop"));
    // A well-formed frame with a command the controller does not know goes into unknown_frames,
    // not bad_frames, and gets no answer.
    send(c, frames::encode('9'));
    EXPECT_EQ(c.next_reply_us(), nothing_due);
    EXPECT_FALSE(c.reply_ready(nothing_due - 1));
    EXPECT_EQ(c.stats().unknown_frames, 1u);
}

TEST(Controller, BadFramesAreNeitherAnsweredNorActedOn) {
    sim::Controller c;
    wire::Frame bad = frames::encode("F 40");
    // Byte 14 is the last of the frame and belongs to its checksum; flipping one bit there leaves
    // the command and count intact, so only the checksum can cause the refusal.
    bad[14] ^= 1;
    send(c, bad);
    EXPECT_EQ(c.next_reply_us(), nothing_due);
    EXPECT_EQ(c.stats().position, (sim::Point{0, 0}));
    EXPECT_EQ(c.stats().bad_frames, 1u);
    EXPECT_EQ(c.stats().motion_frames, 0u);
}

// 1000 steps per second: 1 ms a step. Motions queue one after another.
TEST(Controller, AnswersComeWhenEachQueuedMotionIsDone) {
    sim::Controller c({.step_rate = 1000});
    send(c, frames::encode("F 40"), 1'000);     // runs 1 ms .. 41 ms
    send(c, frames::encode("R -300"), 2'000);   // queued behind it: 41 ms .. 341 ms
    send(c, frames::encode("up 10"), 500'000);  // line idle by then: 500 ms .. 510 ms

    // The second motion starts when the first ends, not when it arrives: 41 ms + 300 steps = 341
    // ms. The sign of the count gives the direction and does not shorten the time.
    EXPECT_EQ(c.next_reply_us(), 41'000u);
    EXPECT_FALSE(c.reply_ready(40'999));
    EXPECT_EQ(take_all_ready(c, 41'000).size(), 1u);
    EXPECT_EQ(c.next_reply_us(), 341'000u);
    EXPECT_TRUE(take_all_ready(c, 340'999).empty());
    EXPECT_EQ(take_all_ready(c, 341'000).size(), 1u);
    EXPECT_EQ(c.next_reply_us(), 510'000u);
    EXPECT_EQ(take_all_ready(c, 510'000).size(), 1u);
    EXPECT_EQ(c.next_reply_us(), nothing_due);
}

TEST(Controller, NoAnswerModeStillMoves) {
    sim::Controller c({.answer = false});
    send(c, frames::encode("F 40"));
    EXPECT_EQ(c.next_reply_us(), nothing_due);
    EXPECT_FALSE(c.reply_ready(nothing_due - 1));
    EXPECT_EQ(c.stats().position, (sim::Point{0, 40}));
}

TEST(Controller, AnswerTwiceSendsTwoBytesPerMotion) {
    sim::Controller c({.step_rate = 1000, .answers_per_frame = 2, .answer_byte = 0x2A});
    send(c, frames::encode("R 5"));
    send(c, frames::encode("free"));
    // Five steps at 1000 per second take 5 ms, so at 4,999 us nothing is due. Both bytes then come
    // together, and replies_sent counts bytes, not motions.
    EXPECT_EQ(take_all_ready(c, 4'999), std::vector<std::uint8_t>{});
    EXPECT_EQ(take_all_ready(c, 5'000), (std::vector<std::uint8_t>{0x2A, 0x2A}));
    EXPECT_EQ(c.stats().replies_sent, 2u);
}

// A chattering controller speaks once when the line has been quiet after a
// command, and not again until the next command.
TEST(Controller, ChatterComesOnceAfterQuiet) {
    sim::Controller c({.step_rate = 1000, .chatter_after_us = 200'000, .chatter_byte = '?'});
    send(c, frames::encode("start"), 10'000);
    // "start" has no answer, so the quiet time runs from its arrival: 10,000 + 200,000 = 210,000
    // us.
    EXPECT_EQ(c.next_reply_us(), 210'000u);
    EXPECT_EQ(take_all_ready(c, 210'000), std::vector<std::uint8_t>{'?'});
    EXPECT_EQ(c.next_reply_us(), nothing_due);

    send(c, frames::encode("F 40"), 300'000);  // done at 340 ms, then quiet
    EXPECT_EQ(take_all_ready(c, 340'000), std::vector<std::uint8_t>{0x06});
    // After a motion the quiet time runs from its end, not from the frame's arrival: 340 ms + 200
    // ms = 540 ms, where counting from 300 ms would give 500 ms.
    EXPECT_EQ(c.next_reply_us(), 540'000u);
    EXPECT_EQ(take_all_ready(c, 540'000), std::vector<std::uint8_t>{'?'});
    EXPECT_EQ(c.stats().chatter_sent, 2u);
    EXPECT_EQ(c.stats().replies_sent, 1u);
}

}  // namespace

namespace {

// Frames as the program sends them.
wire::Frame motion(char command, int count) { return frames::encode(command, count, frames::motion_speed); }
wire::Frame free_frame() { return frames::encode(wire::carriage_free); }
wire::Frame stop_frame() { return frames::encode(wire::stop_start); }

// Whatever the controller keeps of its drawing, what it counts and when it
// answers stay the same: a dry run that keeps nothing estimates the job
// exactly as one that keeps every move.
TEST(Controller, WhatIsKeptChangesNoCountAndNoAnswer) {
    // The list has two equal moves in a row, a change of direction, and a travel of 30 between
    // raising the pen by 1 and lowering it by 1, so drawn and travelled counts are both put to the
    // test.
    const std::vector<wire::Frame> frames = {free_frame(),   motion('4', 10), motion('4', 10), motion('1', 5),
                                             motion('6', 1), motion('3', 30), motion('5', 1),  motion('2', 7),
                                             stop_frame(),   motion('2', 7)};
    struct Run {
        sim::Stats stats;
        std::vector<std::pair<std::uint64_t, std::uint8_t>> answers;
    };
    auto run = [&](sim::Keep keep) {
        sim::Settings s;
        // At 100 steps per second a step takes 10 ms, so motions arriving every 15.625 ms queue
        // up. The first arrives at 15,625 us with 10 steps and is answered at 115,625 us.
        s.step_rate = 100;
        s.keep = keep;
        sim::Controller c(s);
        Run r;
        std::uint64_t now = 0;
        for (const auto& f : frames) {
            send(c, f, now);
            // In the loop below, the braces evaluate from left to right, so the due time is read
            // before take_reply removes that answer.
            now += 15'625;
            while (c.next_reply_us() <= now) r.answers.push_back({c.next_reply_us(), c.take_reply()});
        }
        r.stats = c.stats();
        return r;
    };
    const Run moves = run(sim::Keep::every_move);
    for (sim::Keep keep : {sim::Keep::strokes, sim::Keep::nothing}) {
        const Run other = run(keep);
        EXPECT_EQ(other.answers, moves.answers);
        EXPECT_EQ(other.stats.frames, moves.stats.frames);
        EXPECT_EQ(other.stats.motion_frames, moves.stats.motion_frames);
        EXPECT_EQ(other.stats.segments_drawn, moves.stats.segments_drawn);
        EXPECT_EQ(other.stats.segments_travelled, moves.stats.segments_travelled);
        EXPECT_EQ(other.stats.drawn_length, moves.stats.drawn_length);
        EXPECT_EQ(other.stats.travel_length, moves.stats.travel_length);
        EXPECT_EQ(other.stats.position, moves.stats.position);
    }
    // With counting_only neither form of the drawing is filled: no segments and no stroke corners.
    sim::Controller nothing(sim::counting_only({}));
    for (const auto& f : frames) send(nothing, f);
    EXPECT_TRUE(nothing.drawing().segments.empty());
    EXPECT_EQ(nothing.drawing().strokes.corners(), 0u);
}

}  // namespace
