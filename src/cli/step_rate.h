// The --step-rate argument of both programs: the steps per second of the
// simulated plotter, 0 for motions done at once.
#pragma once

#include <string>

namespace cli {

// The rate when --step-rate is not given, in both programs.
inline constexpr double default_step_rate = 0;

// Sets `rate` from `text`; the reason when it is not a finite number of 0 or more.
std::string read_step_rate(const std::string& text, double& rate);

}  // namespace cli
