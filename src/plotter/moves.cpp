// Composite moves built on the axis commands: the straight move to a point
// and the square outline of a pad.
#include "plotter/moves.h"

#include <algorithm>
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

// The true difference of two positions, formed in int: up to 65535 either
// way, more than one 16-bit count can carry.
int distance(std::int16_t to, std::int16_t from) { return to - from; }

// Truncated quotients of the true distances reach 65535, which is no
// positive 16-bit step; such a step is cut to the largest one that is. Only
// a shorter distance of 1 gives such a quotient, so that axis still arrives
// after one cycle, and the other runs on in steps of the cut size.
std::int16_t step_of(int quotient) {
    const int size = std::abs(quotient);
    return static_cast<std::int16_t>(size > largest_step ? largest_step : size);
}

// Step sizes from the ratio of the distances, which are both non-zero here:
// the axis with the shorter distance steps by 1, the other by the truncated
// quotient of the two distances.
StepSizes step_sizes(int dx, int dy) {
    const std::int16_t r = step_of(dy / dx);
    if (r >= 1) return {r, 1};
    return {1, step_of(dx / dy)};
}

StepSizes step_sizes(std::int16_t x, std::int16_t y) {
    return step_sizes(distance(x, pos_x), distance(y, pos_y));
}

// Moves one axis by `step` towards `target` when that step stays within the
// distance left, so that no cycle carries an axis past its target.
bool step_towards(std::int16_t target, std::int16_t position, std::int16_t step, AxisCommand backward,
                  AxisCommand forward) {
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

// Runs one axis `steps` steps (up to 65535) the one way: a distance that a
// count holds is one frame, a longer one goes in frames of the largest count
// and then the rest, so that no count wraps round and turns the pen back.
void run_axis(int steps, AxisCommand command) {
    for (; steps > largest_step; steps -= largest_step) command(largest_step, speed);
    command(static_cast<std::int16_t>(steps), speed);
}

// Carries each axis from wherever it is to its target, Y first.
void finish_axes(std::int16_t x, std::int16_t y) {
    if (y < pos_y) run_axis(distance(pos_y, y), rails_back);
    if (y > pos_y) run_axis(distance(y, pos_y), rails_forward);
    if (x < pos_x) run_axis(distance(pos_x, x), carriage_left);
    if (x > pos_x) run_axis(distance(x, pos_x), carriage_right);
}

// The staircase of a drawing move, counted rather than sent: each axis
// takes a step in every cycle while its step fits its distance left, so it
// steps in the first (distance / step) cycles; the cycles of both axes come
// first, then those of the axis that still fits, then the finishing runs.
struct Staircase {
    StepSizes steps{0, 0};
    int both = 0;   // cycles of a Y step and an X step
    int alone = 0;  // cycles of one axis after them
    bool alone_is_y = false;
    int finish_y = 0;  // steps of the finishing runs
    int finish_x = 0;
};

Staircase staircase(int dx, int dy) {
    Staircase s;
    if (dx != 0 && dy != 0) {
        s.steps = step_sizes(dx, dy);
        const int y_cycles = std::abs(dy) / s.steps.y;
        const int x_cycles = std::abs(dx) / s.steps.x;
        s.both = std::min(y_cycles, x_cycles);
        s.alone = std::max(y_cycles, x_cycles) - s.both;
        s.alone_is_y = y_cycles > x_cycles;
        s.finish_y = std::abs(dy) - y_cycles * s.steps.y;
        s.finish_x = std::abs(dx) - x_cycles * s.steps.x;
    } else {
        s.finish_y = std::abs(dy);
        s.finish_x = std::abs(dx);
    }
    return s;
}

// run_axis walked backwards: the short frame first, then the full ones.
void run_axis_back(int steps, AxisCommand command) {
    if (steps == 0) return;
    command(static_cast<std::int16_t>((steps - 1) % largest_step + 1), speed);
    for (steps = (steps - 1) / largest_step; steps > 0; --steps) command(largest_step, speed);
}

}  // namespace

void draw_back_to(std::int16_t x, std::int16_t y) {
    const int dx = distance(pos_x, x);  // of the move from (x, y) to here
    const int dy = distance(pos_y, y);
    const Staircase s = staircase(dx, dy);
    // Every command goes the other way from the forward move's.
    const AxisCommand y_back = dy > 0 ? rails_back : rails_forward;
    const AxisCommand x_back = dx > 0 ? carriage_left : carriage_right;
    run_axis_back(s.finish_x, x_back);
    run_axis_back(s.finish_y, y_back);
    for (int i = 0; i < s.alone; ++i) {
        if (s.alone_is_y)
            y_back(s.steps.y, speed);
        else
            x_back(s.steps.x, speed);
    }
    for (int i = 0; i < s.both; ++i) {
        x_back(s.steps.x, speed);
        y_back(s.steps.y, speed);
    }
}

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
