// Whether the pen is on the paper, from the frames offered to the line.
#include "session/pen_watch.h"

#include <gtest/gtest.h>

#include <vector>

#include "plotter/link.h"

namespace {

plotter::EncodedFrame motion(char command) {
    return plotter::encode_frame(plotter::motion_frame(command, 10, 80));
}

TEST(PenWatch, TheLastPenFrameSaysWhereThePenIs) {
    const struct {
        const char* name;
        std::vector<plotter::EncodedFrame> frames;
        bool down;
    } cases[] = {
        {"NothingYet", {}, false},
        {"Free", {plotter::encode_frame(plotter::free_frame)}, true},
        {"Down", {motion(plotter::down_command)}, true},
        {"FreeThenUp", {plotter::encode_frame(plotter::free_frame), motion(plotter::up_command)}, false},
        {"MovesLeaveItDown",
         {motion(plotter::down_command), motion(plotter::forward_command), motion(plotter::left_command),
          plotter::encode_frame(plotter::stop_frame)},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::PenWatch pen;
        host::FrameFeed feed(pen);
        // Sent or dropped, a byte offered counts.
        for (const plotter::EncodedFrame& frame : c.frames) {
            for (std::size_t i = 0; i < frame.size(); ++i) {
                if (i % 2 == 0) feed.byte_sent(0, frame[i]);
                if (i % 2 == 1) feed.byte_dropped(0, frame[i]);
            }
        }
        EXPECT_EQ(pen.pen_down(), c.down);
    }
}

// A frame given up part way (its device went, and Esc ended the command)
// is no pen frame, and the frames after it are read from their first byte.
TEST(PenWatch, AFrameGivenUpLeavesTheFramesAfterItRead) {
    host::PenWatch pen;
    host::FrameFeed feed(pen);
    const plotter::EncodedFrame cut = motion(plotter::right_command);
    for (std::size_t i = 0; i < 7; ++i) feed.byte_sent(0, cut[i]);
    feed.frame_given_up(1);
    for (const std::uint8_t byte : plotter::encode_frame(plotter::free_frame)) feed.byte_sent(2, byte);
    EXPECT_TRUE(pen.pen_down());
    for (const std::uint8_t byte : motion(plotter::up_command)) feed.byte_sent(3, byte);
    EXPECT_FALSE(pen.pen_down());
}

}  // namespace
