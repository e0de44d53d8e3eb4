/*
 * Maps the environment's order name to a PlotOrder, and a PlotOrder back to its name.
 */
#include "board/plot_order.h"

#include <cstring>

#include "pc/environment.h"

namespace board {

PlotOrder plot_order() {
    const char* name = pc::getenv(order_variable);
    // The null test comes first because strcmp needs a string; case counts.
    if (name && std::strcmp(name, order_short_name) == 0) return PlotOrder::shortest;
    if (name && std::strcmp(name, order_nearest_name) == 0) return PlotOrder::nearest;
    return PlotOrder::file;
}

const char* order_name(PlotOrder order) {
    switch (order) {
        case PlotOrder::shortest:
            return order_short_name;
        case PlotOrder::nearest:
            return order_nearest_name;
        case PlotOrder::file:
            break;
    }
    // Also reached by values outside the enumeration.
    return order_file_name;
}

}  // namespace board
