// The command line of plotter-sim: what to serve, where to write, and how the
// simulated controller should (mis)behave.
#pragma once

#include <optional>
#include <string>

#include "sim/controller.h"

namespace sim {

struct SimOptions {
    std::string svg_path = "plotter-sim.svg";
    std::string frames_path;        // empty: no frame record
    std::string link_path;          // empty: no symlink
    double step_rate = 0;
    bool no_answer = false;
    bool answer_twice = false;
    bool chatter = false;
    unsigned garble_every = 0;      // 0: no frame is corrupted
    bool baud_pace = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<SimOptions> options;  // empty when the command line is bad
    std::string error;                  // one line, without the program name
};

ParsedOptions parse_sim_options(int argc, const char* const* argv);
std::string sim_usage();
// The controller's behaviour that the options ask for.
Settings controller_settings(const SimOptions& options);

}  // namespace sim
