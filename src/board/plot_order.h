// The order in which the board job plots what it read: the board file's own
// (pads while the components are read, then the outline, then the wires),
// or an order of short pen-up travel over the same pads and wires.
#pragma once

#include <cstring>

#include "pc/environment.h"

namespace board {

enum class PlotOrder {
    file,      // the board file's order, as the passes read it
    nearest,   // each next pad or wire end the nearest one left (for comparison)
    shortest,  // the nearest-first order improved by exchanges: least travel
};

// The environment variable the host sets to the order's name, and the
// names. A value that names no order is the board file's order.
inline constexpr const char* order_variable = "PLOT_ORDER";
inline constexpr const char* order_file_name = "file";
inline constexpr const char* order_nearest_name = "nearest";
inline constexpr const char* order_short_name = "short";

// The order the environment asks for.
inline PlotOrder plot_order() {
    const char* name = pc::getenv(order_variable);
    if (name && std::strcmp(name, order_short_name) == 0) return PlotOrder::shortest;
    if (name && std::strcmp(name, order_nearest_name) == 0) return PlotOrder::nearest;
    return PlotOrder::file;
}

}  // namespace board
