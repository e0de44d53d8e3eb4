// Straight moves and the pad outline, checked on the frames they send.
#include "plotter/moves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "plotter/link.h"

namespace plotter_test {
namespace {

Moves repeat(int times, const Moves& cycle) {
    Moves out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), cycle.begin(), cycle.end());
    return out;
}

std::int16_t as16(int v) { return static_cast<std::int16_t>(v); }

class MoveTest : public LinkTest {
protected:
    // Runs move_to from `from` and returns the frames it sent.
    Moves run_move(Point from, Point to, std::uint8_t draw) {
        start_at(as16(from.x), as16(from.y));
        m.line.clear_sent();
        plotter::move_to(as16(to.x), as16(to.y), draw);
        return sent_moves(m.line);
    }
    Point pen() const { return {plotter::pos_x, plotter::pos_y}; }
};

// --- worked cases -----------------------------------------------------------

struct MoveCase {
    const char* name;
    Point from;
    Point to;
    std::uint8_t draw;
    Moves frames;
};

const Moves f1 = {"F 1"}, f2 = {"F 2"}, r1 = {"R 1"};

const MoveCase move_cases[] = {
    {"SteepStepsOfTwo", {0, 0}, {3, 8}, 1, repeat(3, {"F 2", "R 1"}) + f2},
    {"UnitStepsThenRunAlongY", {0, 0}, {5, 8}, 1, repeat(5, {"F 1", "R 1"}) + repeat(3, f1)},
    {"ShallowLeftStepsOfThree", {10, 10}, {1, 13}, 1, repeat(3, {"F 1", "L 3"})},
    {"DiagonalBackAndLeft", {0, 0}, {-6, -6}, 1, repeat(6, {"B 1", "L 1"})},
    {"DiagonalForwardAndLeft", {0, 0}, {-4, 4}, 1, repeat(4, {"F 1", "L 1"})},
    {"TravelYThenX", {0, 0}, {7, 3}, 0, {"F 3", "R 7"}},
    {"DrawTwoTravels", {0, 0}, {3, 8}, 2, {"F 8", "R 3"}},
    {"Draw255Travels", {0, 0}, {-7, -3}, 255, {"B 3", "L 7"}},
    {"OnlyYToMove", {5, 5}, {5, 9}, 1, {"F 4"}},
    {"OnlyXToMove", {5, 5}, {-9, 5}, 1, {"L 14"}},
    {"TargetIsPositionDrawing", {5, 5}, {5, 5}, 1, {}},
    {"TargetIsPositionTravel", {-5, 7}, {-5, 7}, 0, {}},
    // The step of Y does not divide what is left of it: the cycles stop
    // short and one finishing move lands on the target.
    {"RemainderOnY", {0, 0}, {3, 7}, 1, repeat(3, {"F 2", "R 1"}) + f1},
    {"RemainderOnX", {0, 0}, {7, 3}, 1, repeat(3, {"F 1", "R 2"}) + r1},
    {"RemainderOnYGoingBack", {0, 0}, {2, -9}, 1, repeat(2, {"B 4", "R 1"}) + Moves{"B 1"}},
    // A quotient of 32768 is no positive 16-bit count: the step is cut to
    // 32767, so that no frame carries a negative count.
    {"SteepestMoveKeepsStepsPositive", {0, 0}, {1, -32768}, 1, {"B 32767", "R 1", "B 1"}},
    {"ShallowestMoveKeepsStepsPositive", {0, 0}, {-32768, 1}, 1, {"F 1", "L 32767", "L 1"}},
    // The longest distance one count holds is one frame, drawn or not.
    {"TravelOfExactlyOneCount", {0, 0}, {0, 32767}, 0, {"F 32767"}},
    {"TravelBackOfExactlyOneCount", {-5, 32767}, {32762, 0}, 0, {"B 32767", "R 32767"}},
    {"DrawnAlongOneAxisOfExactlyOneCount", {-32768, 5}, {-1, 5}, 1, {"R 32767"}},
    {"SteepestLineOfExactlyOneCount", {0, 0}, {-1, 32767}, 1, {"F 32767", "L 1"}},
    // Distances beyond one count (only boards larger than the counters ask
    // for them) go in frames of at most 32767 steps, all the true way.
    {"TravelOfOneCountAndOneStep", {0, -32768}, {0, 0}, 0, {"F 32767", "F 1"}},
    {"TravelBackOfOneCountAndOneStep", {0, 0}, {-32768, -32768}, 2, {"B 32767", "B 1", "L 32767", "L 1"}},
    {"DrawnAlongOneAxisOfOneCountAndOneStep", {5, 32767}, {5, -1}, 1, {"B 32767", "B 1"}},
    {"TravelBackAndRightPastOneCount",
     {-30000, 30000},
     {30000, -30000},
     0,
     {"B 32767", "B 27233", "R 32767", "R 27233"}},
    {"TravelAcrossTheWholeRange",
     {32767, -32768},
     {-32768, 32767},
     2,
     {"F 32767", "F 32767", "F 1", "L 32767", "L 32767", "L 1"}},
    {"DrawnAlongOneAxisPastOneCount", {-30000, 5}, {30000, 5}, 1, {"R 32767", "R 27233"}},
    // The ratio of the true distances: 58051 / 16201 gives X steps of 3.
    {"DrawnLineWiderThanOneCount",
     {-30240, 0},
     {27811, 16201},
     1,
     repeat(16201, {"F 1", "R 3"}) + repeat(3149, {"R 3"}) + r1},
    {"DrawnLineTallerThanTwoCounts", {0, -32768}, {1, 32767}, 1, {"F 32767", "R 1", "F 32767", "F 1"}},
    {"DrawnLineWiderThanTwoCounts", {32767, 0}, {-32768, -1}, 1, {"B 1", "L 32767", "L 32767", "L 1"}},
};

class MoveToCases : public MoveTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveToCases, SendTheFramesAndEndOnTheTarget) {
    const MoveCase& c = GetParam();
    EXPECT_EQ(run_move(c.from, c.to, c.draw), c.frames);
    EXPECT_EQ(pen(), c.to);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveToCases, ::testing::ValuesIn(move_cases),
                         [](const auto& info) { return info.param.name; });

// --- generated targets --------------------------------------------------------

struct Span {
    Point from;
    Point to;
};

// Deterministic spans in all four directions, short and long (up to 4000
// steps), steep and shallow. Values come straight from the engine, whose
// output the standard fixes, so every platform gets the same table.
std::vector<Span> generated_spans() {
    std::mt19937 engine(20240611);
    auto pick = [&](int lo, int hi) {
        return lo + static_cast<int>(engine() % static_cast<unsigned>(hi - lo + 1));
    };
    std::vector<Span> spans;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const int sx = quadrant & 1 ? -1 : 1;
        const int sy = quadrant & 2 ? -1 : 1;
        for (int i = 0; i < 12; ++i) {
            const int longer = pick(1, i % 3 == 0 ? 40 : 4000);
            const int shorter = pick(1, longer);
            const bool steep = i % 2 == 0;
            const Point from = {pick(-3000, 3000), pick(-3000, 3000)};
            const int dx = sx * (steep ? shorter : longer);
            const int dy = sy * (steep ? longer : shorter);
            spans.push_back({from, {from.x + dx, from.y + dy}});
        }
    }
    return spans;
}

bool between(int v, int a, int b) { return a <= b ? a <= v && v <= b : b <= v && v <= a; }

// Replays the frames from `from`: while both axes are off target each cycle
// is one Y step and one X step, each of a fixed size; after that one axis
// runs straight to its target; no frame carries the pen past the target or
// back towards the start.
void expect_staircase(const Span& span, const Moves& words) {
    std::vector<wire::Fields> moves;
    for (const std::string& word : words) moves.push_back(frames::fields(word));
    Point pen = span.from;
    auto advance = [&](const wire::Fields& move) {
        EXPECT_GT(move.count, 0);
        EXPECT_EQ(move.speed, frames::motion_speed);
        pen = apply(pen, move);
        EXPECT_TRUE(between(pen.x, span.from.x, span.to.x)) << "x " << pen.x;
        EXPECT_TRUE(between(pen.y, span.from.y, span.to.y)) << "y " << pen.y;
    };
    std::set<int> y_steps, x_steps;
    std::size_t i = 0;
    while (pen.x != span.to.x && pen.y != span.to.y) {
        ASSERT_LT(i + 1, moves.size());
        ASSERT_TRUE(is_y_move(moves[i]));
        ASSERT_TRUE(is_x_move(moves[i + 1]));
        y_steps.insert(moves[i].count);
        x_steps.insert(moves[i + 1].count);
        advance(moves[i]);
        advance(moves[i + 1]);
        i += 2;
    }
    EXPECT_EQ(y_steps.size(), 1u);
    EXPECT_EQ(x_steps.size(), 1u);
    EXPECT_TRUE(y_steps.count(1) == 1 || x_steps.count(1) == 1);
    for (; i < moves.size(); ++i) {
        const bool y_left = pen.y != span.to.y;
        ASSERT_TRUE(y_left ? is_y_move(moves[i]) : is_x_move(moves[i]));
        advance(moves[i]);
    }
    EXPECT_EQ(pen, span.to);
}

TEST_F(MoveTest, DrawingFollowsAStaircaseToEveryTarget) {
    for (const Span& span : generated_spans()) {
        SCOPED_TRACE(::testing::Message() << "from (" << span.from.x << ", " << span.from.y << ") to ("
                                          << span.to.x << ", " << span.to.y << ")");
        expect_staircase(span, run_move(span.from, span.to, 1));
        EXPECT_EQ(pen(), span.to);
    }
}

// Spans of more than one count on an axis keep the staircase and its true
// direction, in every quadrant.
TEST_F(MoveTest, DrawingBeyondOneCountFollowsAStaircaseToo) {
    const Span spans[] = {
        {{27811, 16201}, {-30240, 0}},    {{-1000, 32000}, {900, -32000}}, {{32767, -32768}, {30000, 32767}},
        {{-32768, 2000}, {32767, -2001}}, {{5, -32768}, {6, 32767}},
    };
    for (const Span& span : spans) {
        SCOPED_TRACE(::testing::Message() << "from (" << span.from.x << ", " << span.from.y << ") to ("
                                          << span.to.x << ", " << span.to.y << ")");
        expect_staircase(span, run_move(span.from, span.to, 1));
        EXPECT_EQ(pen(), span.to);
    }
}

// A frame of the opposite direction with the same count.
std::string opposite(const std::string& word) {
    static const std::map<char, char> other = {{'F', 'B'}, {'B', 'F'}, {'L', 'R'}, {'R', 'L'}};
    std::string turned = word;
    turned[0] = other.at(word[0]);
    return turned;
}

// Drawing back from the target to the start sends the drawing move's frames
// in the opposite order and direction, whatever the span, so the pen goes
// over the very same steps.
TEST_F(MoveTest, DrawingBackWalksTheForwardStaircaseBackwards) {
    std::vector<Span> spans = generated_spans();
    spans.insert(spans.end(), {{{0, 0}, {3, 7}},
                               {{5, 5}, {5, 9}},
                               {{5, 5}, {-9, 5}},
                               {{4, 4}, {4, 4}},
                               {{32767, -32768}, {30000, 32767}},
                               {{-32768, 2000}, {32767, -2001}},
                               {{-32768, -1}, {32767, 0}}});
    for (const Span& span : spans) {
        SCOPED_TRACE(::testing::Message() << "from (" << span.from.x << ", " << span.from.y << ") to ("
                                          << span.to.x << ", " << span.to.y << ")");
        const Moves forward = run_move(span.from, span.to, 1);
        m.line.clear_sent();
        plotter::draw_back_to(as16(span.from.x), as16(span.from.y));
        Moves expected;
        for (auto word = forward.rbegin(); word != forward.rend(); ++word)
            expected.push_back(opposite(*word));
        EXPECT_EQ(sent_moves(m.line), expected);
        EXPECT_EQ(pen(), span.from);
    }
}

TEST_F(MoveTest, TravelSendsAllOfYThenAllOfX) {
    for (const Span& span : generated_spans()) {
        SCOPED_TRACE(::testing::Message() << "from (" << span.from.x << ", " << span.from.y << ") to ("
                                          << span.to.x << ", " << span.to.y << ")");
        const int dx = span.to.x - span.from.x;
        const int dy = span.to.y - span.from.y;
        const Moves expected = {(dy > 0 ? "F " : "B ") + std::to_string(std::abs(dy)),
                                (dx > 0 ? "R " : "L ") + std::to_string(std::abs(dx))};
        EXPECT_EQ(run_move(span.from, span.to, 0), expected);
        EXPECT_EQ(pen(), span.to);
    }
}

// --- pad outline --------------------------------------------------------------

TEST_F(MoveTest, PadOutlineRunsRoundTheSquareAndClosesOnItsPlusYSide) {
    start_at(100, 200);
    plotter::draw_pad(8);
    const Moves moves = sent_moves(m.line);
    const Moves expected = {"F 8", "free", "R 8", "B 16", "L 16", "F 16", "R 8"};
    ASSERT_EQ(moves, expected);
    const std::vector<Point> path = {{100, 208}, {100, 208}, {108, 208}, {108, 192},
                                     {92, 192},  {92, 208},  {100, 208}};
    Point at = {100, 200};
    for (std::size_t i = 0; i < moves.size(); ++i) {
        at = apply(at, frames::fields(moves[i]));
        EXPECT_EQ(at, path[i]) << "after step " << i + 1;
    }
    EXPECT_EQ(pen(), (Point{100, 208}));
    EXPECT_EQ(m.clock.now_us(), 500'000u);  // the pause after freeing the carriage
}

TEST_F(MoveTest, PadOfHalfZeroSendsAllItsFramesAndStaysPut) {
    start_at(100, 200);
    plotter::draw_pad(0);
    const Moves expected = {"F 0", "free", "R 0", "B 0", "L 0", "F 0", "R 0"};
    EXPECT_EQ(sent_moves(m.line), expected);
    EXPECT_EQ(pen(), (Point{100, 200}));
}

}  // namespace
}  // namespace plotter_test
