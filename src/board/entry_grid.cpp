/*
 * Sorts the points where the pen can come down into square cells and searches them outwards from a
 * query point, ring by ring. build lays the visits out cell by cell in one array, with a start and
 * a live count per cell and a place per visit; removal only shrinks a live count, so searches pass
 * over what was taken out. build must have succeeded before the other calls, and the board must
 * outlive the grid, which keeps a pointer to it.
 */
#include "board/entry_grid.h"

#include <algorithm>
#include <limits>

namespace board {

namespace {

constexpr std::uint32_t absent = std::numeric_limits<std::uint32_t>::max();

// The least s with s * s >= n.
std::int64_t ceil_sqrt(std::uint64_t n) {
    std::uint64_t low = 0, high = 1u << 31;
    while (low < high) {
        const std::uint64_t mid = (low + high) / 2;
        if (mid * mid >= n)
            high = mid;
        else
            low = mid + 1;
    }
    return static_cast<std::int64_t>(std::max<std::uint64_t>(low, 1));
}

// Ties go to the lower visit, so a result does not depend on the order within a cell, which
// take_out changes.
bool before(const NearVisit& a, const NearVisit& b) {
    return a.travel != b.travel ? a.travel < b.travel : a.visit < b.visit;
}

}  // namespace

bool EntryGrid::build(const TourBoard& board) {
    board_ = &board;
    const std::size_t codes = 2 * board.count;
    if (!slot_.obtain(codes, absent)) return false;
    std::size_t points = 0;
    TourPoint high{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    low_ = {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()};
    for (Visit v = 0; v < codes; ++v) {
        if (backwards(v) && !board.items[item_of(v)].reversible) continue;
        const TourPoint p = board.entry(v);
        low_ = {std::min(low_.x, p.x), std::min(low_.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        slot_[v] = 0;  // present; its place follows below
        ++points;
    }
    if (points == 0) return true;
    const std::uint64_t width = static_cast<std::uint64_t>(std::int64_t{high.x} - low_.x) + 1;
    const std::uint64_t height = static_cast<std::uint64_t>(std::int64_t{high.y} - low_.y) + 1;
    const std::uint64_t cells_wanted = std::max<std::uint64_t>(1, points / 2);
    // For 100 points over 1000 by 500 steps, 50 cells are wanted, of 10000 square steps each: side
    // 100, 10 columns, 5 rows.
    side_ = ceil_sqrt((width * height + cells_wanted - 1) / cells_wanted);
    columns_ = static_cast<std::int32_t>((width - 1) / static_cast<std::uint64_t>(side_) + 1);
    rows_ = static_cast<std::int32_t>((height - 1) / static_cast<std::uint64_t>(side_) + 1);
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    if (!cell_start_.obtain(cells + 1, 0) || !cell_size_.obtain(cells, 0) || !visits_.obtain(points))
        return false;
    // A counting sort of the visits into their cells.
    for (Visit v = 0; v < codes; ++v) {
        if (slot_[v] == absent) continue;
        const Cell c = cell_of(board.entry(v));
        ++cell_size_[cell_index(c.x, c.y)];
    }
    for (std::size_t i = 0; i < cells; ++i) cell_start_[i + 1] = cell_start_[i] + cell_size_[i];
    // Zeroed to serve as fill positions in the next loop, which brings them back to the full
    // counts.
    for (std::size_t i = 0; i < cells; ++i) cell_size_[i] = 0;
    for (Visit v = 0; v < codes; ++v) {
        if (slot_[v] == absent) continue;
        const Cell c = cell_of(board.entry(v));
        const std::size_t cell = cell_index(c.x, c.y);
        const std::uint32_t at = cell_start_[cell] + cell_size_[cell]++;
        visits_[at] = v;
        slot_[v] = at;
    }
    return true;
}

EntryGrid::Cell EntryGrid::cell_of(TourPoint p) const {
    // A point outside the grid, as a query point may be, counts as lying in the nearest border
    // cell.
    auto axis = [&](std::int32_t value, std::int32_t low, std::int32_t count) {
        const std::int64_t c = (std::int64_t{value} - low) / side_;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(c, 0, count - 1));
    };
    return {axis(p.x, low_.x, columns_), axis(p.y, low_.y, rows_)};
}

template <class F>
bool EntryGrid::for_ring(Cell centre, std::int32_t r, F f) const {
    const std::int32_t x0 = centre.x - r, x1 = centre.x + r, y0 = centre.y - r, y1 = centre.y + r;
    // The centre lies inside the grid, so once all four sides are outside, larger rings are too.
    // From cell (0, 0) of 10 columns by 5 rows that is at r = 10.
    if (x0 < 0 && y0 < 0 && x1 >= columns_ && y1 >= rows_) return false;
    auto visit_cell = [&](std::int32_t x, std::int32_t y) {
        if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return;
        const std::size_t cell = cell_index(x, y);
        const std::uint32_t start = cell_start_[cell];
        for (std::uint32_t i = 0; i < cell_size_[cell]; ++i) f(visits_[start + i]);
    };
    // The upper and lower rows coincide here, so the loops below would visit the cell twice.
    if (r == 0) {
        visit_cell(centre.x, centre.y);
        return true;
    }
    for (std::int32_t x = std::max(x0, 0); x <= std::min(x1, columns_ - 1); ++x) {
        visit_cell(x, y0);
        visit_cell(x, y1);
    }
    for (std::int32_t y = std::max(y0 + 1, 0); y <= std::min(y1 - 1, rows_ - 1); ++y) {
        visit_cell(x0, y);
        visit_cell(x1, y);
    }
    return true;
}

void EntryGrid::take_out(Visit v) {
    const std::uint32_t at = slot_[v];
    if (at == absent) return;
    const Cell c = cell_of(board_->entry(v));
    const std::size_t cell = cell_index(c.x, c.y);
    // The cell's last live visit fills the gap. With start 10 and size 3, taking out place 10
    // moves the visit at 12 there and leaves size 2.
    const std::uint32_t last = cell_start_[cell] + --cell_size_[cell];
    const Visit moved = visits_[last];
    visits_[at] = moved;
    slot_[moved] = at;
    // This comes last because v may itself be the visit moved, which the line before has just
    // given a place.
    slot_[v] = absent;
}

void EntryGrid::remove_item(std::uint32_t item) {
    take_out(forwards_visit(item));
    take_out(forwards_visit(item) | 1u);
}

bool EntryGrid::nearest(TourPoint p, NearVisit& found) const {
    // No cells exist when nothing was indexed. The size does not drop on removal, so an emptied
    // grid is searched to its edge and gives false.
    if (visits_.size() == 0) return false;
    const Cell centre = cell_of(p);
    bool any = false;
    // Stopping at r is exact only while travel is at least the larger axis distance; a farther
    // visit is then strictly worse, so no tie is missed.
    for (std::int32_t r = 0; for_ring(centre, r,
                                      [&](Visit v) {
                                          const NearVisit near{travel(p, board_->entry(v)), v};
                                          if (!any || before(near, found)) found = near;
                                          any = true;
                                      });
         ++r) {
        // Every visit of a farther ring is more than r cells' sides away.
        if (any && found.travel <= std::int64_t{r} * side_) break;
    }
    return any;
}

std::size_t EntryGrid::nearest_items(TourPoint p, std::uint32_t self, NearVisit* found,
                                     std::size_t most) const {
    if (visits_.size() == 0 || most == 0) return 0;
    std::size_t count = 0;
    auto offer = [&](Visit v) {
        if (item_of(v) == self) return;
        const NearVisit near{travel(p, board_->entry(v)), v};
        std::size_t same = count;
        for (std::size_t i = 0; i < count; ++i)
            if (item_of(found[i].visit) == item_of(v)) same = i;
        if (same < count) {
            if (!before(near, found[same])) return;
            std::copy(found + same + 1, found + count, found + same);  // the item's worse entry goes
            --count;
        } else if (count == most && !before(near, found[count - 1])) {
            return;
        }
        // A full list has its last place overwritten: with most = 3 and travels 5, 8, 12, a new 7
        // gives 5, 7, 8.
        std::size_t at = std::min(count, most - 1);
        while (at > 0 && before(near, found[at - 1])) {
            found[at] = found[at - 1];
            --at;
        }
        found[at] = near;
        if (count < most) ++count;
    };
    const Cell centre = cell_of(p);
    // A list that is not yet full keeps the search going to the grid's edge.
    for (std::int32_t r = 0; for_ring(centre, r, offer); ++r)
        if (count == most && found[most - 1].travel <= std::int64_t{r} * side_) break;
    return count;
}

}  // namespace board
