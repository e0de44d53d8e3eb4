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
        // Sent or dropped, a byte offered counts.
        for (const plotter::EncodedFrame& frame : c.frames) {
            for (std::size_t i = 0; i < frame.size(); ++i) {
                if (i % 2 == 0) pen.byte_sent(0, frame[i]);
                if (i % 2 == 1) pen.byte_dropped(0, frame[i]);
            }
        }
        EXPECT_EQ(pen.pen_down(), c.down);
    }
}

}  // namespace
