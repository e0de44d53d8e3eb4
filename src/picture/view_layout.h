// Where the picture of the plot goes on a terminal larger than the 80x25
// screen: beside it, or below it and the host's status row.
#pragma once

#include <optional>

namespace host {

// Room the picture needs beyond the screen: columns beside it, or rows
// below it besides the status row.
inline constexpr int view_least_cols = 40;
inline constexpr int view_least_rows = 12;

struct ViewArea {
    int col = 0;  // top left cell, counted from 0
    int row = 0;
    int cols = 0;
    int rows = 0;
    bool operator==(const ViewArea&) const = default;
};

// The picture's area on a terminal of `cols` x `rows`, or none when there is
// no room for it. The status row is shown when the terminal has a row under
// the screen (26 rows or more) and spans the terminal's width, so a picture
// beside the screen takes the screen's 25 rows. With room both beside and
// below, the larger area wins, beside on a tie.
std::optional<ViewArea> view_area(int cols, int rows);

}  // namespace host
