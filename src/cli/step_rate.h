// The --step-rate argument of both programs: the steps per second of the
// simulated plotter, 0 for motions done at once.
#pragma once

#include <string>

namespace cli {

// Sets `rate` from `text`; the reason when it is not a finite number of 0 or more.
std::string read_step_rate(const std::string& text, double& rate);

}  // namespace cli
