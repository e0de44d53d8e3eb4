// What the travel planner orders: items with a point where the pen comes
// down on them and one where it leaves them, some of which may be drawn
// backwards, and the visits of an order (an item and its direction).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace board {

// A point in steps, wide enough for a pad's end beyond the 16-bit range.
struct TourPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const TourPoint&) const = default;
};

// Drawn forwards, the pen comes down at `first` and leaves at `last`; a
// reversible item may be drawn from `last` to `first` instead.
struct TourItem {
    TourPoint first;
    TourPoint last;
    bool reversible = false;
};

// A visit is item * 2, or item * 2 + 1 when the item is drawn backwards.
using Visit = std::uint32_t;

inline std::uint32_t item_of(Visit v) { return v >> 1; }
inline bool backwards(Visit v) { return (v & 1) != 0; }
inline Visit forwards_visit(std::uint32_t item) { return item << 1; }

// The travel between two points: the pen runs all of Y, then all of X.
inline std::int64_t travel(TourPoint a, TourPoint b) {
    return std::llabs(std::int64_t{a.x} - b.x) + std::llabs(std::int64_t{a.y} - b.y);
}

// The items and the point the pen stands at before the first of them.
struct TourBoard {
    const TourItem* items = nullptr;
    std::size_t count = 0;
    TourPoint start;

    TourPoint entry(Visit v) const { return backwards(v) ? items[item_of(v)].last : items[item_of(v)].first; }
    TourPoint exit(Visit v) const { return backwards(v) ? items[item_of(v)].first : items[item_of(v)].last; }
    // The visit as a reversed stretch of the order makes it: a reversible
    // item turns round, another is drawn as ever.
    Visit turned(Visit v) const { return items[item_of(v)].reversible ? v ^ 1u : v; }
};

// The whole travel of an order of `board.count` visits.
std::int64_t tour_travel(const TourBoard& board, const Visit* visits);

}  // namespace board
