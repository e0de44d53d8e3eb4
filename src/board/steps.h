// Board units to plotter steps, and the fixed step counts of the board job.
#pragma once

#include <cstdint>

namespace board {

// Steps the pen carriage is raised by before each travel and after each
// drawn segment.
inline constexpr std::int16_t travel_lift = 10;
// Half the side of the square pad drawn around every pin, in steps.
inline constexpr std::int16_t pad_half = 8;

// The single-precision float nearest to 0.27 steps per board unit; it lies
// a little above 0.27, so 100 units give 28 steps and 1000 give 271.
inline constexpr float plot_scale = 0.27f;

// The smallest integer not below v * plot_scale (formed in double), kept as
// its low 16 bits. A value that is not finite gives 0.
std::int16_t step_value(double v);

}  // namespace board
