// A spatial index of the points where the pen can come down on the items
// (the first point of each, the last of each reversible one), in square
// cells of about two points each, so that the nearest ones to a point are
// found among a few cells rather than among all. Its memory is the
// program's heap: about 20 bytes a point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/heap_array.h"
#include "board/tour_items.h"

namespace board {

// A visit found near a point, and its travel from there.
struct NearVisit {
    std::int64_t travel = 0;
    Visit visit = 0;
};

class EntryGrid {
public:
    // False when the heap has no room for it.
    [[nodiscard]] bool build(const TourBoard& board);

    // Takes both visits of the item out of the index.
    void remove_item(std::uint32_t item);

    // The remaining visit whose entry is nearest to p, the lower visit on a
    // tie; false when none remains.
    bool nearest(TourPoint p, NearVisit& found) const;

    // Up to `most` visits of items other than `self`, each item once at its
    // nearer entry, nearest first (ties to the lower visit); returns how many.
    std::size_t nearest_items(TourPoint p, std::uint32_t self, NearVisit* found, std::size_t most) const;

private:
    struct Cell {
        std::int32_t x;
        std::int32_t y;
    };
    Cell cell_of(TourPoint p) const;
    std::size_t cell_index(std::int32_t cx, std::int32_t cy) const {
        return static_cast<std::size_t>(cy) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(cx);
    }
    // Calls f(visit) for every visit in the cells at ring distance r
    // (Chebyshev, in cells) from `centre`; false when the ring lies wholly
    // outside the grid.
    template <class F>
    bool for_ring(Cell centre, std::int32_t r, F f) const;
    void take_out(Visit v);

    const TourBoard* board_ = nullptr;
    TourPoint low_;
    std::int64_t side_ = 1;  // of a cell, in steps
    std::int32_t columns_ = 1, rows_ = 1;
    HeapArray<std::uint32_t> cell_start_;  // per cell, into visits_
    HeapArray<std::uint32_t> cell_size_;   // visits still in the cell
    HeapArray<Visit> visits_;
    HeapArray<std::uint32_t> slot_;  // per visit, its place in visits_
};

}  // namespace board
