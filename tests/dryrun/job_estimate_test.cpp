// The job's estimate from a dry run: checkpoints, the dry run's time at a
// given frame, the time left from the run's pace, and how it reads.
#include <gtest/gtest.h>

#include "dryrun/job_estimate.h"

namespace {

// A dry run of `frames` frames, frame k going out at k * ticks_per_frame,
// ending one frame's time after the last.
host::JobEstimate even_job(std::uint32_t frames, std::uint32_t ticks_per_frame) {
    std::vector<std::uint32_t> ticks;
    for (std::uint32_t k = 1; k <= frames; ++k) ticks.push_back(k * ticks_per_frame);
    return host::estimate_from(ticks, (frames + 1) * ticks_per_frame);
}

TEST(JobEstimate, CheckpointsHoldWhenEachHundredthOfTheFramesWentOut) {
    const host::JobEstimate e = even_job(200, 3);
    EXPECT_EQ(e.frames, 200u);
    EXPECT_EQ(e.ticks, 603u);
    EXPECT_EQ(e.at_tick[0], 0u);
    EXPECT_EQ(e.at_tick[1], 6u);  // frame 2
    EXPECT_EQ(e.at_tick[100], 600u);
    // Fewer frames than checkpoints: several checkpoints stand for one frame.
    const host::JobEstimate small = even_job(3, 10);
    EXPECT_EQ(small.at_tick[33], 0u);
    EXPECT_EQ(small.at_tick[34], 10u);
    EXPECT_EQ(small.at_tick[100], 30u);
}

// The log keeps frames by tick, not every frame's tick: it must still give
// each frame's own tick, with several frames in one tick, ticks without a
// frame, and frames at tick 0.
TEST(JobEstimate, FrameTickLogGivesEveryFramesTick) {
    const std::vector<std::vector<std::uint32_t>> cases = {
        {0, 0, 0, 1, 5, 5, 9, 9, 9, 9, 10},
        {3},
        {7, 7, 7},
        {0, 2, 4, 100, 100, 101},
    };
    for (const auto& ticks : cases) {
        host::FrameTickLog log;
        for (std::uint32_t t : ticks) log.add(t);
        ASSERT_EQ(log.frames(), ticks.size());
        for (std::size_t k = 1; k <= ticks.size(); ++k) EXPECT_EQ(log.tick_of(k), ticks[k - 1]) << k;
    }
}

TEST(JobEstimate, ExpectedTickFollowsTheDryRunBetweenCheckpoints) {
    // Slow at first: the first half of the frames takes 900 ticks, the rest 100.
    std::vector<std::uint32_t> ticks;
    for (std::uint32_t k = 1; k <= 1000; ++k) ticks.push_back(k <= 500 ? k * 9 / 5 : 900 + (k - 500) / 5);
    const host::JobEstimate e = host::estimate_from(ticks, 1000);
    EXPECT_EQ(host::expected_tick(e, 0), 0u);
    EXPECT_EQ(host::expected_tick(e, 250), 450u);
    EXPECT_EQ(host::expected_tick(e, 505), 901u);  // halfway between checkpoints 50 and 51
    EXPECT_EQ(host::expected_tick(e, 1000), 1000u);
    EXPECT_EQ(host::expected_tick(e, 1200), 1000u);  // more frames than the dry run sent
    EXPECT_EQ(host::expected_tick(host::JobEstimate{}, 5), 0u);
}

struct LeftCase {
    const char* what;
    host::JobPace pace;
    std::uint32_t ticks_left;
};

TEST(JobEstimate, TimeLeftIsTheDryRunsRestStretchedByThePaceSoFar) {
    const host::JobEstimate e = even_job(1000, 2);  // 2002 ticks in all
    const LeftCase cases[] = {
        {"nothing sent yet", {0, 0, 0}, 2002},
        {"as fast as the dry run", {500, 1000, 1000}, 1002},
        {"twice as slow", {500, 2000, 2000}, 2004},
        {"less the time since the last frame", {500, 2000, 2100}, 1904},
        // Before the part done is worth pace_basis_ticks the stretch is 1.
        {"too early to judge the pace", {20, 400, 400}, 1962},
        {"past the dry run's end", {1000, 2500, 4000}, 0},
        {"more frames than the dry run", {1100, 2200, 2200}, 2},
        // A job resumed at frame 500: its pace is the one since then.
        {"resumed, at the dry run's pace since", {700, 400, 400, 500}, 602},
        {"resumed, twice as slow since", {700, 800, 800, 500}, 1204},
        {"resumed, too early to judge", {510, 200, 200, 500}, 982},
    };
    for (const LeftCase& c : cases) EXPECT_EQ(host::time_left_ticks(e, c.pace), c.ticks_left) << c.what;
}

TEST(JobEstimate, DurationsReadAsMinutesAndSeconds) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0:00"},    {18, "0:00"},       {19, "0:01"},
        {1092, "1:00"}, {65520, "1:00:00"}, {0xFFFFFFFF, "65552:00:14"},
    };
    for (auto [ticks, text] : cases) EXPECT_EQ(host::duration_text(ticks), text) << ticks;
}

}  // namespace
