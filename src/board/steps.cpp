#include "board/steps.h"

#include <cmath>

namespace board {

std::int16_t step_value(double v) {
    const double steps = std::ceil(v * static_cast<double>(plot_scale));
    if (!std::isfinite(steps)) return 0;
    // fmod is exact, so this keeps the low 16 bits of integers of any size.
    const double low = std::fmod(steps, 65536.0);
    return static_cast<std::int16_t>(static_cast<std::int32_t>(low));
}

}  // namespace board
