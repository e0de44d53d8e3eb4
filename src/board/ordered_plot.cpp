#include "board/ordered_plot.h"

#include "board/heap_array.h"
#include "board/kept_pads.h"
#include "board/plot_items.h"
#include "board/steps.h"
#include "board/travel_order.h"
#include "board/wire_records.h"
#include "plotter/link.h"

namespace board {

namespace {

// Where a record's values are in wire_store, and its whole points.
struct RecordPlace {
    const float* values;
    std::size_t points;
};

TourPoint point_of(const float* values, std::size_t point) {
    return {step_value(values[2 * point]), step_value(values[2 * point + 1])};
}

// A pad is entered at its pin and left at the middle of its +Y side; a
// record at either end, if it has two.
TourItem pad_item(const KeptPad& pad) { return {{pad.x, pad.y}, {pad.x, pad.y + pad_half}, false}; }
TourItem record_item(const RecordPlace& r) {
    return {point_of(r.values, 0), point_of(r.values, r.points - 1), r.points > 1};
}

void plot_stored_order(const RecordPlace* records, std::size_t count) {
    for (std::size_t i = 0; i < kept_pad_count; ++i) plot_pad(kept_pads[i].x, kept_pads[i].y);
    if (records)
        for (std::size_t i = 0; i < count; ++i) plot_record(records[i].values, records[i].points);
    else
        for_each_record(plot_record);
}

}  // namespace

void plot_in_order(PlotOrder order) {
    std::size_t record_count = 0;
    for_each_record([&](const float*, std::size_t points) { record_count += points > 0; });
    HeapArray<RecordPlace> records;
    if (!records.obtain(record_count)) return plot_stored_order(nullptr, 0);
    std::size_t r = 0;
    for_each_record([&](const float* values, std::size_t points) {
        if (points > 0) records[r++] = {values, points};
    });
    const std::size_t pads = kept_pad_count;
    const std::size_t count = pads + record_count;
    HeapArray<TourItem> items;
    HeapArray<Visit> visits;
    if (count >= (std::size_t{1} << 31) || !items.obtain(count) || !visits.obtain(count))
        return plot_stored_order(records.data(), record_count);
    for (std::size_t i = 0; i < pads; ++i) items[i] = pad_item(kept_pads[i]);
    for (std::size_t i = 0; i < record_count; ++i) items[pads + i] = record_item(records[i]);
    const TourBoard board{items.data(), count, {plotter::pos_x, plotter::pos_y}};
    // Each step keeps the order it was given when the heap has no room.
    if (nearest_first_order(board, visits.data()) && order == PlotOrder::shortest)
        improve_order(board, visits.data());
    items.release();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t item = item_of(visits[i]);
        if (item < pads) {
            plot_pad(kept_pads[item].x, kept_pads[item].y);
            continue;
        }
        const RecordPlace& place = records[item - pads];
        if (backwards(visits[i]))
            plot_record_backwards(place.values, place.points);
        else
            plot_record(place.values, place.points);
    }
}

}  // namespace board
