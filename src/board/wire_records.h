// The records of wire_store as the plotting reads them, one after another.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/pdif_lists.h"

namespace board {

// Calls f(values, points) for each record the net pass stored, in its
// order, with its whole points. A record with an odd number of values is
// read by its whole points; its last value, half a point, is stepped over,
// so the next record is read from its own start. The reading never passes
// the end of what the net pass stored.
template <class F>
void for_each_record(F f) {
    std::size_t at = 0;
    for (std::uint32_t record = 0; record < wire_count && at < wire_next; ++record) {
        const WireRecord wire = wire_record(at);
        const std::size_t values = record_values(wire);
        if (at + 1 + values > wire_next) break;
        f(wire.values, values / 2);
        at += 1 + values;
    }
}

}  // namespace board
