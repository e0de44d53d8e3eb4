// The picture drawn a piece at a time shows exactly what a whole render of
// the model shows, after any run of motions, answers, time-outs, jobs and
// plans; and it is drawn whole only when its layout or its scale changes.
#include <gtest/gtest.h>

#include <random>

#include "frames.h"
#include "picture/view_frame.h"
#include "picture/view_refresh.h"

namespace {

using host::CellFont;
using host::ViewArea;

constexpr std::uint8_t ack = 0x06;

void send(host::PlotModel& model, const wire::Frame& frame) {
    for (const std::uint8_t b : frame) model.byte_sent(1, b);
}

void move(host::PlotModel& model, std::uint8_t command, int count) {
    send(model, frames::encode(command, count, frames::motion_speed));
}

// One update when it is due, checked against a whole render of the model.
class Checked {
public:
    Checked(CellFont font, ViewArea area) : font_(font), area_(area), refresh_(font, 250) {}

    void update(const host::PlotModel& model) {
        now_ms_ += 250;
        const host::CellGrid before = refresh_.grid();
        const std::vector<host::CellRun> runs = refresh_.update(model, area_, now_ms_);
        ASSERT_EQ(refresh_.grid(), host::frame_view(model.view(), area_.cols, area_.rows, font_));
        ASSERT_EQ(runs, host::changed_runs(before, refresh_.grid()));
    }
    host::ViewRefresh& refresh() { return refresh_; }

private:
    CellFont font_;
    ViewArea area_;
    host::ViewRefresh refresh_;
    std::uint64_t now_ms_ = 1000;
};

// A board-like job from a seed: short moves with the pen up and down, now
// and then a long travel, answers late or never, jobs and plans between.
void random_run(std::uint32_t seed, CellFont font, ViewArea area) {
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    const auto count = [&] {
        const int most = chance(10) ? 3000 : 60;
        return static_cast<int>(random() % static_cast<unsigned>(2 * most + 1)) - most;
    };
    constexpr std::uint8_t axes[] = {wire::rails_forward, wire::rails_back, wire::carriage_left,
                                     wire::carriage_right};
    host::PlotModel model;
    Checked checked(font, area);
    for (int step = 0; step < 400; ++step) {
        if (chance(55)) move(model, axes[random() % 4], count());
        if (chance(8)) send(model, frames::encode(wire::carriage_free));
        if (chance(8)) move(model, wire::carriage_up, 1 + static_cast<int>(random() % 5));
        if (chance(5)) move(model, wire::carriage_down, 1 + static_cast<int>(random() % 5));
        if (chance(45)) model.byte_received(2, ack);
        if (chance(3)) model.reply_timed_out(3);
        if (chance(1)) model.job(4, true);
        if (chance(1)) {
            std::vector<sim::Segment> plan;
            sim::Point at{count(), count()};
            for (int i = 0; i < 30; ++i) {
                sim::Point to = at;
                (i % 2 ? to.x : to.y) += count() * 10;
                plan.push_back({at, to, chance(70)});
                at = to;
            }
            model.set_planned(plan, model.job_origin());
        }
        if (chance(30)) {
            checked.update(model);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(IncrementalRefresh, ShowsWhatAWholeRenderShowsAfterAnyRunOfEvents) {
    const ViewArea beside{80, 0, 40, 25}, below{0, 26, 160, 24}, small{0, 26, 43, 12};
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
        for (const ViewArea& area : {beside, below, small})
            for (const CellFont font : {CellFont::braille, CellFont::half_blocks}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << area.cols << "x" << area.rows);
                random_run(seed, font, area);
                if (HasFatalFailure()) return;
            }
}

// Once the plan has laid out the job's box, strokes inside it are drawn
// into the picture as they come; a stroke past the box, a new size or a
// new job draws it whole.
TEST(IncrementalRefresh, DrawsWholeOnlyForANewScaleOrLayout) {
    host::PlotModel model;
    Checked checked(CellFont::braille, {0, 26, 160, 24});
    model.job(1, true);
    model.set_planned(
        {{{0, 0}, {0, 1000}, false}, {{0, 1000}, {1000, 1000}, true}, {{1000, 1000}, {1000, 0}, true}},
        model.job_origin());
    checked.update(model);
    const std::uint64_t laid = checked.refresh().layouts();

    send(model, frames::encode(wire::carriage_free));
    for (int i = 0; i < 40; ++i) {
        move(model, i % 2 ? wire::carriage_right : wire::rails_forward, 20);
        if (i % 3) model.byte_received(2, ack);
        checked.update(model);
    }
    EXPECT_EQ(checked.refresh().layouts(), laid);

    move(model, wire::carriage_left, 500);  // past the box's left edge
    model.byte_received(2, ack);
    checked.update(model);
    EXPECT_EQ(checked.refresh().layouts(), laid + 1);

    model.job(5, true);
    checked.update(model);
    EXPECT_EQ(checked.refresh().layouts(), laid + 2);
}

// A plan laid again in the same box takes the place of the one before,
// dot for dot, without a new layout.
TEST(IncrementalRefresh, APlanLaidAgainLeavesNoDotOfTheOneBefore) {
    host::PlotModel model;
    Checked checked(CellFont::braille, {0, 26, 160, 24});
    model.job(1, true);
    model.set_planned({{{0, 0}, {0, 1000}, true}, {{0, 1000}, {1000, 1000}, true}}, model.job_origin());
    checked.update(model);
    const std::uint64_t laid = checked.refresh().layouts();
    model.set_planned({{{0, 0}, {1000, 0}, true}, {{1000, 0}, {1000, 1000}, true}}, model.job_origin());
    checked.update(model);
    EXPECT_EQ(checked.refresh().layouts(), laid);
}

// A job too large for the room the strokes done may take keeps its
// beginning; the strokes past it still reach the picture as they come.
TEST(IncrementalRefresh, StrokesPastTheModelsRoomStillReachThePicture) {
    host::PlotModel model(nullptr, 100);
    host::ViewRefresh refresh(CellFont::braille, 250);
    const ViewArea area{0, 26, 160, 24};
    model.job(1, true);
    model.set_planned({{{0, 0}, {4000, 4000}, false}}, model.job_origin());
    send(model, frames::encode(wire::carriage_free));
    refresh.update(model, area, 1000);
    for (int i = 0; i < 100; ++i) {  // a staircase: every move a corner
        move(model, i % 2 ? wire::carriage_right : wire::rails_forward, 20);
        model.byte_received(2, ack);
    }
    refresh.update(model, area, 2000);
    EXPECT_TRUE(model.done().cut());
    EXPECT_LE(model.done().size_bytes(), 100u);
    // The whole render of what the model keeps lacks the top of the stairs.
    EXPECT_NE(refresh.grid(), host::frame_view(model.view(), area.cols, area.rows, CellFont::braille));
    host::ViewDrawing whole = model.view();
    sim::Point at;
    for (int i = 0; i < 100; ++i) {
        sim::Point to = at;
        (i % 2 ? to.x : to.y) += 20;
        whole.segments.push_back({at, to, host::Ink::drawn});
        at = to;
    }
    EXPECT_EQ(refresh.grid(), host::frame_view(whole, area.cols, area.rows, CellFont::braille));
}

}  // namespace
