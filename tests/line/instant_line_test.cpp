// The line a job is brought forward on: every byte taken at once, each
// motion frame answered at once, the other frames not at all; and the stall
// that lets the program wait where a command was ended.
#include "line/instant_line.h"

#include <gtest/gtest.h>

#include "frames.h"

namespace {

void send(host::InstantLine& line, const std::string& frame) {
    for (std::uint8_t byte : frames::encode(frame)) {
        ASSERT_TRUE(line.tx_ready());
        line.tx(byte);
    }
}

TEST(InstantLine, AnswersEachMotionFrameAtOnceAndNothingElse) {
    host::InstantLine line;
    EXPECT_FALSE(line.rx_ready());
    for (const char* frame : {"start", "free", "stop"}) {
        send(line, frame);
        EXPECT_FALSE(line.rx_ready()) << frame;
    }
    for (const char* frame : {"R 40", "L 40", "F 40", "B 40", "up 1", "down 1"}) {
        send(line, frame);
        ASSERT_TRUE(line.rx_ready()) << frame;
        EXPECT_EQ(line.rx(), host::InstantLine::answer);
        EXPECT_FALSE(line.rx_ready());
    }
}

TEST(InstantLine, AStallHoldsBothWaysAndDroppedAnswersAreGone) {
    host::InstantLine line;
    line.stall_after(15 + 7);
    send(line, "R 40");
    EXPECT_TRUE(line.rx_ready());
    const wire::Frame forward = frames::encode("F 40");
    for (int i = 0; i < 7; ++i) line.tx(forward[i]);
    EXPECT_EQ(line.taken(), 22u);
    EXPECT_FALSE(line.rx_ready());
    EXPECT_FALSE(line.tx_ready());
    line.end_stall();
    EXPECT_TRUE(line.rx_ready());
    line.drop_answers();
    EXPECT_FALSE(line.rx_ready());
    // Part of a frame given up: the next byte starts a frame.
    line.restart_frame();
    send(line, "F 40");
    EXPECT_TRUE(line.rx_ready());
}

}  // namespace
