// When the picture of the plot is drawn again and which cells go out.
#include <gtest/gtest.h>

#include <limits>

#include "frames.h"
#include "picture/view_frame.h"
#include "picture/view_refresh.h"

namespace {

using host::CellRun;
using host::ViewArea;

constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint8_t ack = 0x06;

void move_and_answer(host::PlotModel& model, char command, int count) {
    for (const std::uint8_t b : frames::encode(command, count, frames::motion_speed)) model.byte_sent(1, b);
    model.byte_received(2, ack);
}

// Runs covering every row of a picture of `area` whole.
std::vector<CellRun> whole(const ViewArea& area) {
    std::vector<CellRun> runs;
    for (int row = 0; row < area.rows; ++row) runs.push_back({0, row, area.cols});
    return runs;
}

TEST(ViewRefresh, DrawsWholeFirstThenOnlyChangesAtMostOnceAnInterval) {
    host::PlotModel model;
    host::ViewRefresh refresh(host::CellFont::braille, 250);
    const ViewArea area{80, 0, 40, 25};
    move_and_answer(model, '4', 100);

    EXPECT_EQ(refresh.update(model, area, 1000), whole(area));
    EXPECT_EQ(refresh.grid(), host::frame_view(model.view(), 40, 25, host::CellFont::braille));
    EXPECT_EQ(refresh.next_due_ms(model), never);
    EXPECT_TRUE(refresh.update(model, area, 5000).empty());  // nothing changed

    // A change is drawn at once when the last render is an interval old...
    move_and_answer(model, '1', 100);
    EXPECT_EQ(refresh.next_due_ms(model), 1250u);
    host::CellGrid before = refresh.grid();
    std::vector<CellRun> runs = refresh.update(model, area, 5001);
    EXPECT_FALSE(runs.empty());
    EXPECT_EQ(runs, host::changed_runs(before, refresh.grid()));

    // ...and otherwise waits for the interval to pass.
    move_and_answer(model, '3', 50);
    EXPECT_EQ(refresh.next_due_ms(model), 5251u);
    EXPECT_TRUE(refresh.update(model, area, 5250).empty());
    before = refresh.grid();
    runs = refresh.update(model, area, 5251);
    EXPECT_FALSE(runs.empty());
    EXPECT_EQ(runs, host::changed_runs(before, refresh.grid()));
    EXPECT_EQ(refresh.grid(), host::frame_view(model.view(), 40, 25, host::CellFont::braille));
}

TEST(ViewRefresh, ANewAreaOrAClearedTerminalIsDrawnWholeAtOnceAndNoAreaDrawsNothing) {
    host::PlotModel model;
    host::ViewRefresh refresh(host::CellFont::braille, 250);
    move_and_answer(model, '4', 100);
    const ViewArea beside{80, 0, 40, 25}, below{0, 26, 120, 14};
    refresh.update(model, beside, 1000);

    EXPECT_EQ(refresh.update(model, below, 1001), whole(below));
    refresh.invalidate();
    EXPECT_EQ(refresh.update(model, below, 1002), whole(below));

    EXPECT_TRUE(refresh.update(model, std::nullopt, 1003).empty());
    EXPECT_EQ(refresh.area(), std::nullopt);
    EXPECT_EQ(refresh.next_due_ms(model), never);
    // Back in view: whole again, the same place or not.
    EXPECT_EQ(refresh.update(model, below, 1004), whole(below));
}

}  // namespace
