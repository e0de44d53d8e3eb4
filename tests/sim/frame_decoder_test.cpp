#include "sim/frame_decoder.h"

#include <gtest/gtest.h>

#include "frames.h"

namespace {

struct Fed {
    std::vector<sim::ReceivedFrame> windows;
    sim::DecoderCounts counts;
    std::vector<wire::Frame> good() const {
        std::vector<wire::Frame> out;
        for (const auto& w : windows)
            if (w.good) out.push_back(w.bytes);
        return out;
    }
};

Fed feed_all(const std::vector<std::uint8_t>& stream) {
    sim::FrameDecoder decoder;
    Fed fed;
    for (std::uint8_t b : stream)
        if (auto w = decoder.feed(b)) fed.windows.push_back(*w);
    fed.counts = decoder.counts();
    return fed;
}

const wire::Frame forward_40 = frames::frame_from_hex("41 5A 31 28 50 00 00 00 00 00 00 00 00 01 44");
const wire::Frame right_300 = frames::frame_from_hex("41 5A 34 2C 50 01 00 00 00 00 00 00 00 01 4C");

TEST(FrameDecoder, FindsBackToBackFrames) {
    std::vector<std::uint8_t> stream;
    frames::append(stream, frames::encode("start"));
    frames::append(stream, forward_40);
    frames::append(stream, right_300);
    const Fed fed = feed_all(stream);
    EXPECT_EQ(fed.good(), (std::vector<wire::Frame>{frames::encode("start"), forward_40, right_300}));
    EXPECT_EQ(fed.windows.size(), 3u);
    EXPECT_EQ(fed.counts.frames, 3u);
    EXPECT_EQ(fed.counts.bad_frames, 0u);
    EXPECT_EQ(fed.counts.skipped_bytes, 0u);
}

// A count of 0x5A41 with speed 0x5A puts "A" "Z" inside the frame: that is
// data, not the start of another frame.
TEST(FrameDecoder, HeaderBytesInsideAFrameAreData) {
    const wire::Frame tricky = frames::encode('4', 0x0041, 0x5A);
    ASSERT_EQ(tricky[3], 'A');
    ASSERT_EQ(tricky[4], 'Z');
    std::vector<std::uint8_t> stream;
    frames::append(stream, tricky);
    frames::append(stream, forward_40);
    const Fed fed = feed_all(stream);
    EXPECT_EQ(fed.good(), (std::vector<wire::Frame>{tricky, forward_40}));
    EXPECT_EQ(fed.counts.skipped_bytes, 0u);
}

TEST(FrameDecoder, BadChecksumIsReportedCountedAndSkipped) {
    wire::Frame bad = forward_40;
    bad[14] = 0x45;
    std::vector<std::uint8_t> stream;
    frames::append(stream, bad);
    frames::append(stream, right_300);
    const Fed fed = feed_all(stream);
    ASSERT_EQ(fed.windows.size(), 2u);
    EXPECT_FALSE(fed.windows[0].good);
    EXPECT_EQ(fed.windows[0].bytes, bad);
    EXPECT_EQ(fed.good(), (std::vector<wire::Frame>{right_300}));
    EXPECT_EQ(fed.counts.bad_frames, 1u);
    EXPECT_EQ(fed.counts.skipped_bytes, 15u);
}

TEST(FrameDecoder, GarbageBetweenFramesIsSkipped) {
    // Lone and doubled 'A's, and an 'A' followed by something else.
    const std::vector<std::uint8_t> garbage = {0x00, 'A', 'A', 'x', 0xFF, 'Z', 'A'};
    std::vector<std::uint8_t> stream = garbage;
    frames::append(stream, forward_40);
    stream.insert(stream.end(), garbage.begin(), garbage.end());
    frames::append(stream, right_300);
    const Fed fed = feed_all(stream);
    EXPECT_EQ(fed.good(), (std::vector<wire::Frame>{forward_40, right_300}));
    EXPECT_EQ(fed.counts.bad_frames, 0u);
    EXPECT_EQ(fed.counts.skipped_bytes, 2 * garbage.size());
}

// A frame cut short after `kept` bytes (the sender dropped the rest) is
// followed at once by the next frame, whose header lands where the short
// frame's bytes should be. Both frames behind it must still be found.
class CutShortFrame : public testing::TestWithParam<int> {};

TEST_P(CutShortFrame, NextFramesAreStillFound) {
    const int kept = GetParam();
    std::vector<std::uint8_t> stream(forward_40.begin(), forward_40.begin() + kept);
    frames::append(stream, right_300);
    frames::append(stream, frames::encode("start"));
    const Fed fed = feed_all(stream);
    EXPECT_EQ(fed.good(), (std::vector<wire::Frame>{right_300, frames::encode("start")}));
    EXPECT_EQ(fed.counts.bad_frames, kept >= 2 ? 1u : 0u);
    EXPECT_EQ(fed.counts.skipped_bytes, static_cast<std::uint64_t>(kept));
}

INSTANTIATE_TEST_SUITE_P(EveryLength, CutShortFrame, testing::Range(1, 15));

// One byte lost anywhere inside a frame: 14 bytes arrive, then the next frame.
class DroppedByte : public testing::TestWithParam<int> {};

TEST_P(DroppedByte, OnlyTheDamagedFrameIsLost) {
    std::vector<std::uint8_t> stream(forward_40.begin(), forward_40.end());
    stream.erase(stream.begin() + GetParam());
    frames::append(stream, right_300);
    frames::append(stream, forward_40);
    const Fed fed = feed_all(stream);
    EXPECT_EQ(fed.good(), (std::vector<wire::Frame>{right_300, forward_40}));
    EXPECT_EQ(fed.counts.skipped_bytes, 14u);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, DroppedByte, testing::Range(0, 15));

}  // namespace
