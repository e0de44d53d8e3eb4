#include "sim/frame_decoder.h"

#include <gtest/gtest.h>

#include "frames.h"

namespace {

struct Fed {
    std::vector<sim::ReceivedFrame> windows;
    sim::DecoderCounts counts;
    std::vector<sim::Frame> good() const {
        std::vector<sim::Frame> out;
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

const sim::Frame forward_40 = frames::frame_from_hex("41 5A 31 28 50 00 00 00 00 00 00 00 00 01 44");
const sim::Frame right_300 = frames::frame_from_hex("41 5A 34 2C 50 01 00 00 00 00 00 00 00 01 4C");

TEST(FrameDecoder, FindsBackToBackFrames) {
    std::vector<std::uint8_t> stream;
    frames::append(stream, frames::encode("start"));
    frames::append(stream, forward_40);
    frames::append(stream, right_300);
    const Fed fed = feed_all(stream);
    EXPECT_EQ(fed.good(), (std::vector<sim::Frame>{frames::encode("start"), forward_40, right_300}));
    EXPECT_EQ(fed.windows.size(), 3u);
    EXPECT_EQ(fed.counts.frames, 3u);
    EXPECT_EQ(fed.counts.bad_frames, 0u);
    EXPECT_EQ(fed.counts.skipped_bytes, 0u);
}

// A count of 0x5A41 with speed 0x5A puts "A" "Z" inside the frame: that is
// data, not the start of another frame.
TEST(FrameDecoder, HeaderBytesInsideAFrameAreData) {
    const sim::Frame tricky = frames::encode('4', 0x0041, 0x5A);
    ASSERT_EQ(tricky[3], 'A');
    ASSERT_EQ(tricky[4], 'Z');
    std::vector<std::uint8_t> stream;
    frames::append(stream, tricky);
    frames::append(stream, forward_40);
    const Fed fed = feed_all(stream);
    EXPECT_EQ(fed.good(), (std::vector<sim::Frame>{tricky, forward_40}));
    EXPECT_EQ(fed.counts.skipped_bytes, 0u);
}

TEST(FrameDecoder, BadChecksumIsReportedCountedAndSkipped) {
    sim::Frame bad = forward_40;
    bad[14] = 0x45;
    std::vector<std::uint8_t> stream;
    frames::append(stream, bad);
    frames::append(stream, right_300);
    const Fed fed = feed_all(stream);
    ASSERT_EQ(fed.windows.size(), 2u);
    EXPECT_FALSE(fed.windows[0].good);
    EXPECT_EQ(fed.windows[0].bytes, bad);
    EXPECT_EQ(fed.good(), (std::vector<sim::Frame>{right_300}));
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
    EXPECT_EQ(fed.good(), (std::vector<sim::Frame>{forward_40, right_300}));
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
    EXPECT_EQ(fed.good(), (std::vector<sim::Frame>{right_300, frames::encode("start")}));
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
    EXPECT_EQ(fed.good(), (std::vector<sim::Frame>{right_300, forward_40}));
    EXPECT_EQ(fed.counts.skipped_bytes, 14u);
}

INSTANTIATE_TEST_SUITE_P(EveryPosition, DroppedByte, testing::Range(0, 15));

struct DescribeCase {
    const char* bytes;
    const char* text;
};

class DescribeFrame : public testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeFrame, GivesTheShortDecoding) {
    const sim::Frame f = frames::frame_from_hex(GetParam().bytes);
    EXPECT_EQ(sim::describe_frame(f), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    WireFrames, DescribeFrame,
    testing::Values(
        DescribeCase{"41 5A 31 28 50 00 00 00 00 00 00 00 00 01 44", "rails_forward 40 speed 80"},
        DescribeCase{"41 5A 34 2C 50 01 00 00 00 00 00 00 00 01 4C", "carriage_right 300 speed 80"},
        DescribeCase{"41 5A 36 0A 50 00 00 00 00 00 00 00 00 01 2B", "carriage_up 10 speed 80"},
        DescribeCase{"41 5A 32 FB 50 FF 00 00 00 00 00 00 00 03 17", "rails_back -5 speed 80"},
        DescribeCase{"41 5A 33 07 50 00 00 00 00 00 00 00 00 01 25", "carriage_left 7 speed 80"},
        DescribeCase{"41 5A 35 01 50 00 00 00 00 00 00 00 00 01 21", "carriage_down 1 speed 80"},
        DescribeCase{"41 5A 31 00 50 80 00 00 00 00 00 00 00 01 9C", "rails_forward -32768 speed 80"},
        DescribeCase{"41 5A 37 00 00 00 00 00 00 00 00 00 00 00 D2", "carriage_free"},
        DescribeCase{"41 5A 30 00 00 00 00 00 00 00 00 00 00 00 CB", "stop"},
        DescribeCase{"41 5A 30 01 00 00 00 00 00 00 00 00 00 00 CC", "start"},
        DescribeCase{"41 5A 30 02 00 00 00 00 00 00 00 00 00 00 CD", "unknown '0'"},
        DescribeCase{"41 5A 39 00 00 00 00 00 00 00 00 00 00 00 D4", "unknown '9'"},
        DescribeCase{"41 5A 07 00 00 00 00 00 00 00 00 00 00 00 A2", "unknown 0x07"},
        DescribeCase{"41 5A 31 28 50 00 00 00 00 00 00 00 00 01 45", "bad checksum"},
        DescribeCase{"41 5A 31 28 50 00 00 00 00 00 00 00 00 02 44", "bad checksum"}));

}  // namespace

namespace {

// The first bytes of a frame, as a frame cut off by a vanishing device
// leaves them.
TEST(DescribeFrameHead, SaysWhatTheBytesInTell) {
    const DescribeCase cases[] = {
        {"", ""},
        {"41 5A", ""},
        {"41 5A 34", "carriage_right"},
        {"41 5A 34 28 50", "carriage_right"},
        {"41 5A 34 28 50 00", "carriage_right 40"},
        {"41 5A 32 FB 50 FF 00", "rails_back -5"},
        {"41 5A 37", "carriage_free"},
        {"41 5A 30", ""},
        {"41 5A 30 00", "stop"},
        {"41 5A 30 01 00 00 00", "start"},
        {"41 5A 30 02", "unknown '0'"},
        {"41 5A 39", "unknown '9'"},
        {"5A 41 34 28 50 00", ""},
        {"41 5A 31 28 50 00 00 00 00 00 00 00 00 01 44", "rails_forward 40"},
    };
    for (const DescribeCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(sim::describe_frame_head(frames::from_hex(c.bytes)), c.text);
    }
}

}  // namespace
