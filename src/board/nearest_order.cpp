// The nearest-first order, and the travel of an order.
#include "board/entry_grid.h"
#include "board/travel_order.h"
#include "pc/host_turn.h"

namespace board {

// Adds up the travel from the start to the first entry and from each exit to the next entry;
// drawing and a return to the start are not counted.
std::int64_t tour_travel(const TourBoard& board, const Visit* visits) {
    std::int64_t sum = 0;
    TourPoint at = board.start;
    for (std::size_t i = 0; i < board.count; ++i) {
        sum += travel(at, board.entry(visits[i]));
        at = board.exit(visits[i]);
    }
    return sum;
}

bool nearest_first_order(const TourBoard& board, Visit* visits) {
    // The stored order goes in first, so visits holds a usable order even when the grid cannot be
    // built.
    for (std::size_t i = 0; i < board.count; ++i) visits[i] = forwards_visit(static_cast<std::uint32_t>(i));
    EntryGrid grid;
    if (!grid.build(board)) return false;
    TourPoint at = board.start;
    NearVisit next;
    for (std::size_t i = 0; i < board.count && grid.nearest(at, next); ++i) {
        visits[i] = next.visit;
        // Both of its visits go, or the item could be chosen twice.
        grid.remove_item(item_of(next.visit));
        at = board.exit(next.visit);
        if (i % 4096 == 4095) pc::busy_turn();  // the host's turn now and then
    }
    return true;
}

}  // namespace board
