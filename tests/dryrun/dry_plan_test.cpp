#include "dryrun/dry_plan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frames.h"
#include "wire/frame_assembler.h"

namespace {

using sim::Segment;

// Offers the bytes, the byte at `dropped` (if any) dropped, and hands the
// recorder each frame made whole, as the dry run's feed does.
void offer(host::DryPlanRecorder& recorder, wire::FrameAssembler& assembler, const frames::Bytes& bytes,
           std::size_t dropped = SIZE_MAX) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (assembler.offer(bytes[i], i != dropped)) recorder.frame_offered(assembler.frame());
}

void offer(host::DryPlanRecorder& recorder, const std::vector<std::string>& words) {
    wire::FrameAssembler assembler;
    offer(recorder, assembler, frames::stream(words));
}

std::vector<Segment> plan_of(const std::vector<std::string>& words,
                             std::size_t most_bytes = host::dry_plan_most_bytes) {
    host::DryPlanRecorder recorder(most_bytes);
    offer(recorder, words);
    return host::read_dry_plan(recorder.finish());
}

struct PlanCase {
    const char* name;
    std::vector<std::string> frames;
    std::vector<Segment> strokes;
};

// The pen starts at the origin, raised, as the dry run's controller starts it.
TEST(DryPlan, StrokesOfTheFramesSentWithStraightRunsMerged) {
    const std::vector<PlanCase> cases = {
        {"nothing moves", {"start", "free", "up 1", "down 1"}, {}},
        {"one travel", {"R 40"}, {{{0, 0}, {40, 0}, false}}},
        {"straight run merged", {"R 40", "R 40", "R 20"}, {{{0, 0}, {100, 0}, false}}},
        {"turn keeps its corner", {"F 40", "R 30"}, {{{0, 0}, {0, 40}, false}, {{0, 40}, {30, 40}, false}}},
        {"turning back is kept", {"R 40", "L 10"}, {{{0, 0}, {40, 0}, false}, {{40, 0}, {30, 0}, false}}},
        {"free draws, up travels",
         {"F 40", "free", "R 8", "B 16", "up 1", "L 30"},
         {{{0, 0}, {0, 40}, false},
          {{0, 40}, {8, 40}, true},
          {{8, 40}, {8, 24}, true},
          {{8, 24}, {-22, 24}, false}}},
        {"down to the paper draws",
         {"down 10", "B 5", "B 5", "up 3", "R 7"},
         {{{0, 0}, {0, -10}, true}, {{0, -10}, {7, -10}, false}}},
        {"far moves", {"R 32767", "R 32767", "L -32768"}, {{{0, 0}, {98302, 0}, false}}},
    };
    for (const PlanCase& c : cases) EXPECT_EQ(plan_of(c.frames), c.strokes) << c.name;
}

// --- turn patterns there and back ---------------------------------------------

// One leg of a path, along one axis, drawn or travelled.
struct Leg {
    sim::Point to;
    bool drawn;
};

struct Pattern {
    const char* name;
    std::vector<Leg> legs;  // from the origin; each turns off the one before or changes kind
};

// The frames that walk the legs, each leg in `pieces` frames: the pen set
// down before a drawn leg and raised before travel, as a job does.
std::vector<std::string> frames_walking(const Pattern& p, int pieces) {
    std::vector<std::string> frames;
    sim::Point at;
    bool down = false;
    for (const Leg& leg : p.legs) {
        if (leg.drawn != down) frames.push_back(leg.drawn ? "free" : "up 1");
        down = leg.drawn;
        const std::int64_t dx = leg.to.x - at.x, dy = leg.to.y - at.y;
        const std::string axis = dx > 0 ? "R " : dx < 0 ? "L " : dy > 0 ? "F " : "B ";
        const std::int64_t length = std::abs(dx + dy);
        for (int i = 0; i < pieces; ++i)
            frames.push_back(axis + std::to_string(length * (i + 1) / pieces - length * i / pieces));
        at = leg.to;
    }
    return frames;
}

// The legs as the segments the plan should give back, one each.
std::vector<Segment> segments_of(const Pattern& p) {
    std::vector<Segment> segments;
    sim::Point at;
    for (const Leg& leg : p.legs) {
        segments.push_back({at, leg.to, leg.drawn});
        at = leg.to;
    }
    return segments;
}

TEST(DryPlan, TurnPatternsComeBackAsTheirLegs) {
    const std::vector<Pattern> patterns = {
        {"L", {{{0, 40}, true}, {{30, 40}, true}}},
        {"U", {{{0, 40}, true}, {{30, 40}, true}, {{30, 0}, true}}},
        {"U in travel", {{{-40, 0}, false}, {{-40, -30}, false}, {{0, -30}, false}}},
        {"square zigzag",
         {{{10, 0}, true},
          {{10, 10}, true},
          {{20, 10}, true},
          {{20, 0}, true},
          {{30, 0}, true},
          {{30, 10}, true},
          {{40, 10}, true}}},
        {"staircase",
         {{{10, 0}, true}, {{10, 10}, true}, {{20, 10}, true}, {{20, 20}, true}, {{30, 20}, true}}},
        {"back and forth on one line", {{{40, 0}, true}, {{0, 0}, true}, {{40, 0}, true}, {{10, 0}, true}}},
        {"square spiral",
         {{{0, 40}, true}, {{40, 40}, true}, {{40, 0}, true}, {{10, 0}, true}, {{10, 30}, true}}},
        {"one line, travel then drawn then travel", {{{20, 0}, false}, {{40, 0}, true}, {{60, 0}, false}}},
        {"travel to a pad and round it",
         {{{0, 200}, false},
          {{100, 200}, false},
          {{100, 208}, false},
          {{108, 208}, true},
          {{108, 192}, true},
          {{92, 192}, true},
          {{92, 208}, true},
          {{100, 208}, true}}},
    };
    for (const Pattern& p : patterns)
        for (const int pieces : {1, 3})
            EXPECT_EQ(plan_of(frames_walking(p, pieces)), segments_of(p))
                << p.name << ", each leg in " << pieces << " frames";
}

// A frame cut short (given up part way) or with a byte dropped costs only
// itself: the stroke behind it still counts.
TEST(DryPlan, FrameCutShortIsSkipped) {
    host::DryPlanRecorder recorder;
    wire::FrameAssembler assembler;
    offer(recorder, assembler, frames::stream({"R 40"}));
    const wire::Frame f = frames::encode("F 10");
    offer(recorder, assembler, frames::Bytes(f.begin(), f.begin() + 7));
    assembler.restart();
    offer(recorder, assembler, frames::stream({"F 10"}), 7);
    offer(recorder, assembler, frames::stream({"F 10"}));
    EXPECT_EQ(host::read_dry_plan(recorder.finish()),
              (std::vector<Segment>{{{0, 0}, {40, 0}, false}, {{40, 0}, {40, 10}, false}}));
}

// Past its room the stream keeps the strokes from the start and says so;
// what it holds still reads back whole.
TEST(DryPlan, StreamIsBoundedAndKeepsItsBeginning) {
    std::vector<std::string> words;
    for (int i = 0; i < 200; ++i)
        words.push_back(i % 2 ? "F 10" : "R 10");  // a staircase: every move a corner
    host::DryPlanRecorder recorder(100);
    offer(recorder, words);
    const std::string bytes = recorder.finish();
    EXPECT_TRUE(recorder.cut());
    EXPECT_LE(bytes.size(), 100u);
    const std::vector<Segment> kept = host::read_dry_plan(bytes);
    ASSERT_GT(kept.size(), 10u);
    ASSERT_LT(kept.size(), 200u);
    const std::vector<Segment> whole = plan_of(words);
    ASSERT_EQ(whole.size(), 200u);
    EXPECT_EQ(kept,
              std::vector<Segment>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept.size())));
    EXPECT_FALSE(host::DryPlanRecorder().cut());
}

// Bytes that end inside a corner or carry an unknown tag end the reading
// there, with what came before.
TEST(DryPlan, ReadingStopsAtBrokenBytes) {
    host::DryPlanRecorder recorder;
    offer(recorder, {"R 40", "F 300"});
    const std::string bytes = recorder.finish();
    const std::vector<Segment> whole = host::read_dry_plan(bytes);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(host::read_dry_plan(bytes.substr(0, bytes.size() - 1)),
              std::vector<Segment>(whole.begin(), whole.begin() + 1));
    EXPECT_EQ(host::read_dry_plan(bytes + "\x07"), whole);
    EXPECT_EQ(host::read_dry_plan(std::string("\x09\x00\x00", 3)), std::vector<Segment>{});
}

}  // namespace
