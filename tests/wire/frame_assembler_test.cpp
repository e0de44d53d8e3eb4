// The program's frames in the bytes it offers the line: every 15 bytes
// offered make a frame, whether each byte left or was dropped, and a frame
// given up part way ends there.
#include "wire/frame_assembler.h"

#include <gtest/gtest.h>

#include <vector>

#include "frames.h"

namespace {

// Offers each byte, sent unless its index is in `dropped`; the frames made whole.
std::vector<wire::OfferedFrame> offer(wire::FrameAssembler& a, const frames::Bytes& bytes,
                                      const std::vector<std::size_t>& dropped = {}) {
    std::vector<wire::OfferedFrame> whole;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool sent = std::find(dropped.begin(), dropped.end(), i) == dropped.end();
        if (a.offer(bytes[i], sent)) whole.push_back(a.frame());
    }
    return whole;
}

TEST(FrameAssembler, EveryFifteenBytesOfferedAreAFrameSentOrDropped) {
    wire::FrameAssembler a;
    EXPECT_TRUE(a.frame().head().empty());
    EXPECT_EQ(a.frame().number, 0u);

    const std::vector<wire::OfferedFrame> whole =
        offer(a, frames::stream({"start", "R 40", "free"}), {16, 29});
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(frames::text(whole[1].bytes), "R 40");
    EXPECT_EQ(whole[1].number, 2u);
    EXPECT_EQ(whole[0].dropped(), 0u);
    EXPECT_EQ(whole[1].dropped(), 2u);  // bytes 1 and 14 of the frame
    EXPECT_FALSE(whole[1].sent[1]);
    EXPECT_FALSE(whole[1].sent[14]);
    // The last frame stays whole until the next byte starts another.
    EXPECT_TRUE(a.frame().whole());
    EXPECT_FALSE(a.mid_frame());
    EXPECT_EQ(frames::text(a.frame().head()), "free");
}

TEST(FrameAssembler, AFrameGivenUpPartWayEndsThereAndTheNextStartsAfresh) {
    wire::FrameAssembler a;
    const wire::Frame cut = frames::encode("R 40");
    for (std::size_t i = 0; i < 7; ++i) a.offer(cut[i], i < 6);
    EXPECT_TRUE(a.mid_frame());
    EXPECT_EQ(a.frame().head().size(), 7u);
    EXPECT_EQ(a.frame().last_byte(), cut[6]);
    EXPECT_FALSE(a.frame().last_sent());

    a.restart();
    EXPECT_FALSE(a.mid_frame());
    EXPECT_TRUE(a.frame().head().empty());
    const std::vector<wire::OfferedFrame> whole = offer(a, frames::stream({"F 10"}));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(frames::text(whole[0].bytes), "F 10");
    EXPECT_EQ(whole[0].number, 2u);  // the frame given up had its number
}

}  // namespace
