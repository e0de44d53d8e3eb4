// A frame in words: the trace's decoding of a whole frame, the same for the
// first bytes of one cut off, and the status row's word or two.
#include "wire/describe.h"

#include <gtest/gtest.h>

#include "frames.h"

namespace {

struct DescribeCase {
    const char* bytes;
    const char* text;
};

class DescribeFrame : public testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeFrame, GivesTheShortDecoding) {
    const wire::Frame f = frames::frame_from_hex(GetParam().bytes);
    EXPECT_EQ(wire::describe(f), GetParam().text);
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
        DescribeCase{"41 5A 31 28 50 00 00 00 00 00 00 00 00 02 44", "bad checksum"},
        DescribeCase{"41 41 31 28 50 00 00 00 00 00 00 00 00 00 F9", "bad header"}));

// The first bytes of a frame, as a frame cut off by a vanishing device
// leaves them: in full for the trace and the operator's messages, and in
// the status row's word or two (the same words as the tests' frame lists).
TEST(DescribeFrameHead, SaysWhatTheBytesInTellInFullAndInBrief) {
    const struct {
        const char* bytes;
        const char* text;
        const char* brief;
    } cases[] = {
        {"", "", ""},
        {"41 5A", "", ""},
        {"41 5A 34", "carriage_right", "R"},
        {"41 5A 34 28 50", "carriage_right", "R"},
        {"41 5A 34 28 50 00", "carriage_right 40", "R 40"},
        {"41 5A 32 FB 50 FF 00", "rails_back -5", "B -5"},
        {"41 5A 33 07 50 00", "carriage_left 7", "L 7"},
        {"41 5A 35 0A 50 00", "carriage_down 10", "down 10"},
        {"41 5A 36 01 50 00", "carriage_up 1", "up 1"},
        {"41 5A 37", "carriage_free", "free"},
        {"41 5A 30", "", "stop/start"},
        {"41 5A 30 00", "stop", "stop"},
        {"41 5A 30 01 00 00 00", "start", "start"},
        {"41 5A 30 02", "unknown '0'", "stop"},
        {"41 5A 39", "unknown '9'", "?"},
        // The brief words read the command byte wherever the header is.
        {"5A 41 34 28 50 00", "", "R 40"},
        {"41 5A 31 28 50 00 00 00 00 00 00 00 00 01 44", "rails_forward 40", "F 40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const frames::Bytes head = frames::from_hex(c.bytes);
        EXPECT_EQ(wire::describe_head(head), c.text);
        EXPECT_EQ(wire::brief(head), c.brief);
    }
}

}  // namespace
