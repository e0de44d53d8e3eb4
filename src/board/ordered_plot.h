// Plotting in an order of short travel: the kept pads and the records of
// wire_store, ordered by the travel planner once the board is read whole.
#pragma once

#include "board/plot_order.h"

namespace board {

// Plots every kept pad and every record of wire_store once, in the order
// asked for (not the file's), starting from where the pen stands. With no
// room on the heap to work an order out, they go in their stored order:
// the pads as the pass met them, then the records.
void plot_in_order(PlotOrder order);

}  // namespace board
