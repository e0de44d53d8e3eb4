// The pieces plotter-sim puts around the controller: the frame record, the
// garbler and the 9600 baud pacing.
#include <gtest/gtest.h>

#include "frames.h"
#include "sim/controller.h"
#include "sim/frame_log.h"
#include "sim/garble.h"
#include "sim/wire_pace.h"

namespace {

TEST(FrameLog, LineHoldsTimeBytesAndDecoding) {
    const sim::ReceivedFrame good{frames::encode("F 40"), true};
    EXPECT_EQ(sim::frame_log_line(good, 12'345),
              "12.345 41 5A 31 28 50 00 00 00 00 00 00 00 00 01 44  # rails_forward 40 speed 80\n");
    sim::ReceivedFrame bad{frames::encode("B -5"), false};
    bad.bytes[14] = 0x18;
    EXPECT_EQ(sim::frame_log_line(bad, 7),
              "0.007 41 5A 32 FB 50 FF 00 00 00 00 00 00 00 03 18  # bad checksum\n");
}

// Readers of the record take a line starting with '#' for no frame.
TEST(FrameLog, VanishMarksAreCommentLinesWithTheirTime) {
    EXPECT_EQ(sim::vanished_log_line(1'234'567, 0), "# vanished 1234.567\n");
    EXPECT_EQ(sim::vanished_log_line(5, 15), "# vanished 0.005 (15 bytes dropped)\n");
    EXPECT_EQ(sim::back_log_line(3'000'001, "/dev/pts/7"), "# back 3000.001 /dev/pts/7\n");
}

TEST(Garble, EveryNthFrameIsLostAndTheOthersStillArrive) {
    sim::Controller c;
    sim::Garbler g{.every = 3};
    std::vector<bool> good;
    for (int i = 1; i <= 7; ++i) {
        for (std::uint8_t b : frames::encode('4', i, frames::motion_speed)) {
            if (auto w = c.receive(sim::garble(g, c.decoder(), b), 0)) good.push_back(w->good);
        }
    }
    EXPECT_EQ(good, (std::vector<bool>{true, true, false, true, true, false, true}));
    EXPECT_EQ(c.stats().position.x, 1 + 2 + 4 + 5 + 7);
    EXPECT_EQ(c.stats().bad_frames, 2u);
}

TEST(Garble, OffLeavesBytesAlone) {
    sim::FrameDecoder d;
    sim::Garbler g;
    for (std::uint8_t b : frames::encode("F 40")) {
        EXPECT_EQ(sim::garble(g, d, b), b);
        d.feed(b);
    }
}

TEST(WirePace, BurstCountsAsArrivingOneByteTimeApart) {
    sim::WirePace p{.on = true};
    // Each byte is in one byte time after it was sent, or after the byte
    // before it was in.
    EXPECT_EQ(sim::paced_rx_us(p, 5'000), 5'000u + sim::byte_time_us);
    EXPECT_EQ(sim::paced_rx_us(p, 5'000), 5'000u + 2 * sim::byte_time_us);
    EXPECT_EQ(sim::paced_rx_us(p, 5'000), 5'000u + 3 * sim::byte_time_us);
    // After a pause the line is idle: the byte counts from when it came.
    EXPECT_EQ(sim::paced_rx_us(p, 90'000), 90'000u + sim::byte_time_us);
}

TEST(WirePace, AnswersTakeTheirWireTimeOneAfterAnother) {
    sim::WirePace p{.on = true};
    EXPECT_EQ(sim::paced_tx_us(p, 10'000), 10'000u + sim::byte_time_us);
    EXPECT_EQ(sim::paced_tx_us(p, 10'000), 10'000u + 2 * sim::byte_time_us);
    EXPECT_EQ(sim::paced_tx_us(p, 50'000), 50'000u + sim::byte_time_us);
}

TEST(WirePace, OffPassesTimesThrough) {
    sim::WirePace p;
    EXPECT_EQ(sim::paced_rx_us(p, 5'000), 5'000u);
    EXPECT_EQ(sim::paced_rx_us(p, 5'000), 5'000u);
    EXPECT_EQ(sim::paced_tx_us(p, 7'000), 7'000u);
}

}  // namespace
