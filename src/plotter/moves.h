// Composite moves built on the axis commands: the straight move to a point
// (a travel move, or a staircase along the line when drawing) and the
// square outline of a pad.
#pragma once

#include <cstdint>

namespace plotter {

// Brings the pen to (x, y). Only draw == 1 draws, as a staircase along the
// straight line; any other value travels: all of Y, then all of X.
void move_to(std::int16_t x, std::int16_t y, std::uint8_t draw);

// Draws from the current point to (x, y) along the very staircase that
// move_to(x, y, 1) draws from (x, y) to the current point, walked
// backwards: the pen goes over the same steps, its frames in the opposite
// order and direction. A polyline can so be drawn from either end.
void draw_back_to(std::int16_t x, std::int16_t y);

// Draws a square of side 2 * half centred on the current point; ends at the
// middle of its +Y side with the carriage free.
void draw_pad(std::int16_t half);

}  // namespace plotter
