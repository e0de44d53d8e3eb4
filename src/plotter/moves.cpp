// Composite moves built on the axis commands: the straight move to a point
// and the square outline of a pad.
#include "plotter/moves.h"

#include <cstdlib>

#include "plotter/link.h"

namespace plotter {

namespace {

// Only this value of the draw argument selects the staircase.
constexpr std::uint8_t draw_line = 1;
constexpr int largest_step = 32767;

using AxisCommand = void (*)(std::int16_t count, std::uint8_t speed_byte);

struct StepSizes {
    std::int16_t y;
    std::int16_t x;
};

// A difference of positions in 16-bit arithmetic that wraps: formed in int,
// where it cannot overflow, then cut to its low 16 bits.
std::int16_t distance16(std::int16_t to, std::int16_t from) {
    return static_cast<std::int16_t>(to - from);
}

// Truncated quotients can reach 32768 (-32768 / -1), which is no positive
// 16-bit step; such a step is cut to the largest one that is.
std::int16_t step_of(int quotient) {
    const int size = std::abs(quotient);
    return static_cast<std::int16_t>(size > largest_step ? largest_step : size);
}

// Step sizes from the ratio of the distances, which are both non-zero here:
// the axis with the shorter distance steps by 1, the other by the truncated
// quotient of the two distances.
StepSizes step_sizes(std::int16_t x, std::int16_t y) {
    const int dx = distance16(x, pos_x);
    const int dy = distance16(y, pos_y);
    const std::int16_t r = step_of(dy / dx);
    if (r >= 1) return {r, 1};
    return {1, step_of(dx / dy)};
}

// Moves one axis by `step` towards `target` when that step stays within the
// distance left, so that no cycle carries an axis past its target.
bool step_towards(std::int16_t target, std::int16_t position, std::int16_t step,
                  AxisCommand backward, AxisCommand forward) {
    const int left = target - position;
    if (left < 0 && step <= -left) {
        backward(step, speed);
        return true;
    }
    if (left > 0 && step <= left) {
        forward(step, speed);
        return true;
    }
    return false;
}

// The staircase: each cycle steps Y, then X. The cycles end when neither
// axis can take a whole step any more; the finishing moves do the rest.
void step_along_line(std::int16_t x, std::int16_t y) {
    const StepSizes steps = step_sizes(x, y);
    for (;;) {
        const bool moved_y = step_towards(y, pos_y, steps.y, rails_back, rails_forward);
        const bool moved_x = step_towards(x, pos_x, steps.x, carriage_left, carriage_right);
        if (!moved_y && !moved_x) return;
    }
}

// Carries each axis from wherever it is to its target in one move, Y first.
void finish_axes(std::int16_t x, std::int16_t y) {
    if (y < pos_y) rails_back(distance16(pos_y, y), speed);
    if (y > pos_y) rails_forward(distance16(y, pos_y), speed);
    if (x < pos_x) carriage_left(distance16(pos_x, x), speed);
    if (x > pos_x) carriage_right(distance16(x, pos_x), speed);
}

}  // namespace

void move_to(std::int16_t x, std::int16_t y, std::uint8_t draw) {
    if (pos_x != x && pos_y != y && draw == draw_line) step_along_line(x, y);
    finish_axes(x, y);
}

void draw_pad(std::int16_t half) {
    const auto side = static_cast<std::int16_t>(2 * half);  // 16-bit, wraps
    rails_forward(half, speed);  // to the middle of the +Y side, before the pen is freed
    carriage_free();
    carriage_right(half, speed);
    rails_back(side, speed);
    carriage_left(side, speed);
    rails_forward(side, speed);
    carriage_right(half, speed);
}

}  // namespace plotter
