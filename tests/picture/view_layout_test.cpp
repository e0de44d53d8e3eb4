// Where the picture of the plot goes for terminals of every size.
#include <gtest/gtest.h>

#include <optional>

#include "picture/view_layout.h"

namespace {

using host::ViewArea;

struct LayoutCase {
    int cols;
    int rows;
    std::optional<ViewArea> area;
};

TEST(ViewLayout, PictureGoesBesideOrBelowTheScreenWhenThereIsRoom) {
    const LayoutCase cases[] = {
        // No room: the screen alone, with or without its status row.
        {80, 25, std::nullopt},
        {80, 26, std::nullopt},
        {119, 26, std::nullopt},
        {80, 37, std::nullopt},
        // Smaller than the screen: nothing beside it either.
        {200, 24, std::nullopt},
        {79, 60, std::nullopt},
        // Beside: 40 columns more, the screen's 25 rows.
        {120, 25, ViewArea{80, 0, 40, 25}},
        {120, 26, ViewArea{80, 0, 40, 25}},
        // Below: 12 rows more besides the status row.
        {80, 38, ViewArea{0, 26, 80, 12}},
        // Both: the larger area wins, beside on a tie (120 x 25 = 200 x 15).
        {120, 40, ViewArea{0, 26, 120, 14}},
        {160, 50, ViewArea{0, 26, 160, 24}},
        {200, 38, ViewArea{80, 0, 120, 25}},
        {200, 41, ViewArea{80, 0, 120, 25}},
        {200, 42, ViewArea{0, 26, 200, 16}},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(host::view_area(c.cols, c.rows), c.area) << c.cols << "x" << c.rows;
}

}  // namespace
