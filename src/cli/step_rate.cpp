/*
 * Parses the step rate strictly, leaving the caller's value untouched on an error.
 */
#include "cli/step_rate.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace cli {

std::string read_step_rate(const std::string& text, double& rate) {
    char* end = nullptr;
    // strtod reports overflow through errno but does not clear it on success.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0)
        return "--step-rate: expected a number of steps per second, 0 or more, got '" + text + "'";
    rate = value;
    return {};
}

}  // namespace cli
