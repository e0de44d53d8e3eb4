// Strokes kept as a compact byte stream: straight runs along an axis merged,
// the run under way read with the rest, read from an origin of choice, and
// bounded, keeping its beginning.
#include "sim/stroke_stream.h"

#include <gtest/gtest.h>

namespace {

using sim::Segment;

struct StreamCase {
    const char* name;
    std::vector<Segment> moves;
    std::vector<Segment> read;
};

TEST(StrokeStream, StraightRunsAlongAnAxisMergeAndEveryOtherCornerStays) {
    const std::vector<StreamCase> cases = {
        {"nothing", {}, {}},
        {"straight on", {{{0, 0}, {5, 0}, true}, {{5, 0}, {9, 0}, true}}, {{{0, 0}, {9, 0}, true}}},
        {"a turn",
         {{{0, 0}, {5, 0}, true}, {{5, 0}, {5, 7}, true}},
         {{{0, 0}, {5, 0}, true}, {{5, 0}, {5, 7}, true}}},
        {"turning back",
         {{{0, 0}, {5, 0}, true}, {{5, 0}, {2, 0}, true}},
         {{{0, 0}, {5, 0}, true}, {{5, 0}, {2, 0}, true}}},
        {"another kind",
         {{{0, 0}, {5, 0}, false}, {{5, 0}, {9, 0}, true}},
         {{{0, 0}, {5, 0}, false}, {{5, 0}, {9, 0}, true}}},
        {"a jump",
         {{{0, 0}, {5, 0}, true}, {{6, 0}, {9, 0}, true}},
         {{{0, 0}, {5, 0}, true}, {{6, 0}, {9, 0}, true}}},
        // Walked dot by dot, a slanting line is not always its two halves.
        {"slanting runs stay apart",
         {{{0, 0}, {3, 1}, true}, {{3, 1}, {6, 2}, true}},
         {{{0, 0}, {3, 1}, true}, {{3, 1}, {6, 2}, true}}},
        {"far and negative",
         {{{-70'000'000'000, 3}, {90'000'000'000, 3}, false}},
         {{{-70'000'000'000, 3}, {90'000'000'000, 3}, false}}},
    };
    for (const StreamCase& c : cases) {
        sim::StrokeStream live;
        for (const Segment& m : c.moves) live.add(m.from, m.to, m.drawn);
        EXPECT_EQ(live.segments(), c.read) << c.name << ": the run under way is read too";
        EXPECT_EQ(sim::StrokeStream::of_bytes(live.finish()).segments(), c.read) << c.name;
    }
}

TEST(StrokeStream, ReadFromAnotherOriginEveryStrokeMovesWithIt) {
    sim::StrokeStream stream;
    stream.add({0, 0}, {0, 10}, false);
    stream.add({0, 10}, {4, 10}, true);
    EXPECT_EQ(sim::StrokeStream::of_bytes(stream.finish(), {100, -5}).segments(),
              (std::vector<Segment>{{{100, -5}, {100, 5}, false}, {{100, 5}, {104, 5}, true}}));
}

// Past its room the stream keeps the strokes from the start, and the run
// under way is no longer read after it.
TEST(StrokeStream, BoundedItKeepsItsBeginning) {
    sim::StrokeStream stream(100);
    std::vector<Segment> whole;
    sim::Point at;
    for (int i = 0; i < 200; ++i) {  // a staircase: every move a corner
        sim::Point to = at;
        (i % 2 ? to.x : to.y) += 10;
        stream.add(at, to, true);
        whole.push_back({at, to, true});
        at = to;
    }
    EXPECT_TRUE(stream.cut());
    EXPECT_LE(stream.size_bytes(), 100u);
    const std::vector<Segment> kept = stream.segments();
    ASSERT_GT(kept.size(), 10u);
    EXPECT_EQ(kept,
              std::vector<Segment>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept.size())));
    EXPECT_EQ(sim::StrokeStream::of_bytes(stream.finish()).segments(), kept);
    EXPECT_FALSE(sim::StrokeStream().cut());
}

}  // namespace
