// The travel planner: an order of the board's pads and wires, each wire
// drawn from either end, that keeps the pen-up travel short. First each
// next item is the one whose entry is nearest to where the pen stands;
// then exchanges that shorten the travel (a stretch of the order turned
// round, a short stretch moved elsewhere, either way round) are made while
// one among an item's nearest neighbours is found; then kicks that move a
// stretch at random and let the exchanges repair round it are kept when
// they shorten the whole. Integer arithmetic, fixed tie-breaks and a fixed
// sequence of draws: a board gives the same order on every machine.
//
// Memory: the program's heap, under 100 bytes an item while an order is
// worked out, all of it given back when the function returns (or a host's
// turn ends the program inside it).
#pragma once

#include "board/tour_items.h"

namespace board {

// Fills visits[0, board.count) with the nearest-first order. False, with
// the visits in the items' own order, when the heap has no room.
bool nearest_first_order(const TourBoard& board, Visit* visits);

// Shortens the travel of the order in `visits` by exchanges; it never
// lengthens it. False, with the order as it was, when the heap has no room.
bool improve_order(const TourBoard& board, Visit* visits);

}  // namespace board
