// The pen sequences of what the board job plots: a pad around its pin, and
// a record of the net pass as a polyline, from its first point or from its
// last.
#pragma once

#include <cstddef>
#include <cstdint>

namespace board {

// Raises the pen, travels to the pin and draws its pad; the pen stays on
// the middle of the pad's +Y side.
void plot_pad(std::int16_t x, std::int16_t y);

// A polyline of `points` points, x and y one after the other in `values`:
// the pen raised, travel to its first point, the pen freed; then a straight
// line to each next point, each followed by the pen raised and freed.
void plot_record(const float* values, std::size_t points);

// The same polyline from its last point to its first: the same travel,
// pen sequence and drawn steps, each segment's staircase worked out from
// the point the record gives first and walked backwards.
void plot_record_backwards(const float* values, std::size_t points);

}  // namespace board
