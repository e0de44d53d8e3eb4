/*
 * Converts stored board coordinates to steps and drives the plotter through pads and polylines; a
 * record can be walked from either end, and a single point gives only the travel.
 */
#include "board/plot_items.h"

#include "board/steps.h"
#include "plotter/link.h"
#include "plotter/moves.h"

namespace board {

namespace {

// Point 1 has its x at float 2 and its y at float 3; an x of 100 becomes 28 steps.
std::int16_t x_of(const float* values, std::size_t point) { return step_value(values[2 * point]); }
std::int16_t y_of(const float* values, std::size_t point) { return step_value(values[2 * point + 1]); }

// Raises the pen, travels to the point, sets the carriage free.
void start_at(std::int16_t x, std::int16_t y) {
    plotter::carriage_up(travel_lift, plotter::speed);
    plotter::move_to(x, y, 0);
    plotter::carriage_free();
}

void lift_and_free() {
    plotter::carriage_up(travel_lift, plotter::speed);
    plotter::carriage_free();
}

}  // namespace

void plot_pad(std::int16_t x, std::int16_t y) {
    plotter::carriage_up(travel_lift, plotter::speed);
    plotter::move_to(x, y, 0);
    plotter::draw_pad(pad_half);
}

void plot_record(const float* values, std::size_t points) {
    if (points == 0) return;
    start_at(x_of(values, 0), y_of(values, 0));
    for (std::size_t point = 1; point < points; ++point) {
        plotter::move_to(x_of(values, point), y_of(values, point), 1);
        lift_and_free();
    }
}

void plot_record_backwards(const float* values, std::size_t points) {
    // With no points, points - 1 below would wrap round to a huge index.
    if (points == 0) return;
    start_at(x_of(values, points - 1), y_of(values, points - 1));
    // Stops before point 0, since each pass draws towards point - 1: three points give 2 to 1,
    // then 1 to 0.
    for (std::size_t point = points - 1; point > 0; --point) {
        plotter::draw_back_to(x_of(values, point - 1), y_of(values, point - 1));
        lift_and_free();
    }
}

}  // namespace board
