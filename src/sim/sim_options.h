// The command line of plotter-sim: what to serve, where to write, and how the
// simulated controller should (mis)behave. One table of options gives the
// parser, the --help text and the manual page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/help_text.h"
#include "cli/step_rate.h"
#include "sim/controller.h"
#include "sim/vanish_schedule.h"

namespace sim {

inline constexpr const char* default_svg_path = "plotter-sim.svg";

struct SimOptions {
    std::string svg_path = default_svg_path;
    std::string frames_path;  // empty: no frame record
    std::string link_path;    // empty: no symlink
    double step_rate = cli::default_step_rate;
    bool no_answer = false;
    bool answer_twice = false;
    bool chatter = false;
    unsigned garble_every = 0;  // 0: no frame is corrupted
    bool baud_pace = false;
    std::uint64_t vanish_after = 0;  // 0: the device never vanishes
    bool vanish_mid_frame = false;
    std::uint64_t vanish_for_ms = default_absent_ms;
    unsigned vanish_times = 1;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<SimOptions> options;  // empty when the command line is bad
    std::string error;                  // one line, without the program name
};

ParsedOptions parse_sim_options(int argc, const char* const* argv);
std::string sim_usage();
// The options as the help and the manual page show them.
std::vector<cli::OptionHelp> sim_option_help();
// When plotter-sim ends with which status, for the help and the manual page.
inline constexpr const char* sim_exit_status = "0 after a signal, 1 on a runtime failure, 2 on bad options.";
// The controller's behaviour that the options ask for.
Settings controller_settings(const SimOptions& options);
// When the device vanishes and for how long.
VanishPlan vanish_plan(const SimOptions& options);

}  // namespace sim
