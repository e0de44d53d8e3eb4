// Board units to steps: rounded up from v * plot_scale, kept as 16 bits.
#include <cmath>

#include "board/steps.h"
#include "board_fixture.h"

namespace board_test {
namespace {

TEST(StepValue, RoundsUpFromTheScaleJustAbove027) {
    const struct {
        double units;
        int steps;
    } cases[] = {
        {0, 0},       {1, 1},  {10, 3},     {100, 28},  {1000, 271}, {3000, 811},
        {4000, 1081}, {-1, 0}, {-100, -27}, {-50, -13}, {2050, 554}, {1950, 527},
    };
    for (const auto& c : cases) EXPECT_EQ(board::step_value(c.units), c.steps) << c.units;
}

TEST(StepValue, KeepsTheLowSixteenBits) {
    const struct {
        double units;
        int steps;
    } cases[] = {
        {130000, 35101 - 65536},  // 35101 steps
        {-130000, -35100 + 65536},
        {1e29, 0},  // a multiple of 2^16 far beyond 16 bits
        {INFINITY, 0},
        {NAN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(board::step_value(c.units), c.steps) << c.units;
}

}  // namespace
}  // namespace board_test
