// The trace file: one line per frame offered, per byte read, per dropped
// byte and per reply time-out, in the order they happened.
#include <gtest/gtest.h>

#include <sstream>

#include "outputs/trace_file.h"

namespace {

const std::vector<std::uint8_t> rails_forward_40 = {0x41, 0x5A, 0x31, 0x28, 0x50, 0x00, 0x00, 0x00,
                                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x44};
const std::vector<std::uint8_t> stop = {0x41, 0x5A, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCB};

class Trace : public ::testing::Test {
protected:
    void send(std::uint32_t tick, const std::vector<std::uint8_t>& bytes) {
        for (std::uint8_t b : bytes) feed.byte_sent(tick, b);
    }
    std::ostringstream out;
    host::TraceFile trace{out};
    host::FrameFeed feed{trace};  // as the host tells it of the frames
};

TEST_F(Trace, FrameThenAnswer) {
    send(12, rails_forward_40);
    feed.byte_received(13, 0x06);
    EXPECT_EQ(out.str(),
              "12 > 41 5A 31 28 50 00 00 00 00 00 00 00 00 01 44  # rails_forward 40 speed 80\n"
              "13 < 06\n");
}

TEST_F(Trace, FramesAreCutEveryFifteenBytes) {
    std::vector<std::uint8_t> both = stop;
    both.insert(both.end(), rails_forward_40.begin(), rails_forward_40.end());
    send(5, both);
    feed.reply_timed_out(1005);
    EXPECT_EQ(out.str(),
              "5 > 41 5A 30 00 00 00 00 00 00 00 00 00 00 00 CB  # stop\n"
              "5 > 41 5A 31 28 50 00 00 00 00 00 00 00 00 01 44  # rails_forward 40 speed 80\n"
              "1005 ! reply time-out\n");
}

// The frame line comes when its last byte was offered; it lists what went out
// and decodes what the program meant to send.
TEST_F(Trace, DroppedBytesGetTheirOwnLines) {
    feed.byte_dropped(40, 0x41);
    send(40, std::vector<std::uint8_t>(rails_forward_40.begin() + 1, rails_forward_40.end() - 1));
    feed.byte_dropped(50, 0x44);
    EXPECT_EQ(out.str(),
              "40 ! dropped byte 41\n"
              "50 ! dropped byte 44\n"
              "50 > 5A 31 28 50 00 00 00 00 00 00 00 00 01  # rails_forward 40 speed 80 (2 bytes dropped)\n");
}

TEST_F(Trace, AFrameWhollyDropped) {
    for (std::uint32_t i = 0; i < stop.size(); ++i) feed.byte_dropped(10 * (i + 1), stop[i]);
    const std::string text = out.str();
    EXPECT_NE(text.find("150 ! dropped byte CB\n150 > (nothing sent)  # stop (15 bytes dropped)\n"),
              std::string::npos)
        << text;
}

TEST_F(Trace, FinishWritesAFrameLeftShortAndNotes) {
    send(7, {0x41, 0x5A, 0x34});
    trace.note(9, "stopped by signal 15");
    trace.finish();
    EXPECT_EQ(out.str(),
              "9 ! stopped by signal 15\n"
              "7 > 41 5A 34  # incomplete frame, 3 of 15 bytes\n");
}

// A frame given up part way (its command ended while the device that cut
// it off was away) is written as far as it went, and the next byte starts
// a frame.
TEST_F(Trace, AFrameGivenUpIsWrittenAndTheNextStartsAfresh) {
    send(7, {0x41, 0x5A, 0x34, 0x28});
    feed.frame_given_up(8);
    send(9, stop);
    EXPECT_EQ(out.str(),
              "7 > 41 5A 34 28  # incomplete frame, 4 of 15 bytes\n"
              "9 > 41 5A 30 00 00 00 00 00 00 00 00 00 00 00 CB  # stop\n");
}

// The bytes a device that went refused never left the machine: the frame
// given up shows only those that did, as the hold told the operator.
TEST_F(Trace, AFrameGivenUpShowsOnlyTheBytesThatLeft) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> offered;
        std::size_t never_left;
        const char* line;
    } cases[] = {
        {"its first byte refused",
         {0x41},
         1,
         "7 > (nothing sent)  # incomplete frame, 0 of 15 bytes (1 more offered, never sent)\n"},
        {"its eighth byte refused",
         {0x41, 0x5A, 0x34, 0x28, 0x50, 0x00, 0x00, 0x00},
         1,
         "7 > 41 5A 34 28 50 00 00  # incomplete frame, 7 of 15 bytes (1 more offered, never sent)\n"},
        {"all it took left", {0x41, 0x5A, 0x34}, 0, "7 > 41 5A 34  # incomplete frame, 3 of 15 bytes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        out.str("");
        send(7, c.offered);
        trace.never_left(c.never_left);
        feed.frame_given_up(8);
        EXPECT_EQ(out.str(), c.line);
    }
}

}  // namespace
