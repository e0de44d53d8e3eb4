// The host's command line and settings file: one table of options, from
// which the parser, the settings file's names, the --help text and the
// manual page come, and the exit statuses they describe.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/help_text.h"
#include "cli/step_rate.h"
#include "terminal/keys.h"

namespace host {

inline constexpr const char* default_serial = "/dev/ttyS1";
inline constexpr const char* default_svg = "plot.svg";

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;
inline constexpr int exit_keys_ran_out = 3;
// The run ended, but an output (a file, or the standard output of --help)
// could not be written whole.
inline constexpr int exit_output_failed = 4;
// The run ended, but a board job could not open its board file.
inline constexpr int exit_board_unread = 5;
inline constexpr int exit_signal_base = 128;

// What the run does once a serial device that went away is back: wait for
// the operator's Space (or Esc), or go on by itself (for scripted runs).
enum class OnReconnect { wait, go_on };

// How long a headless run waits for a serial device that went away: long
// enough for an adapter to be plugged in again by hand, short enough that a
// script on a machine whose plotter is gone for good ends. 0: for ever.
inline constexpr unsigned default_give_up_after_s = 600;

// A DOS drive letter mapped to a host folder by --drive L=DIR.
struct DriveMapping {
    char letter = 'D';  // upper case
    std::string folder;
};

struct Options {
    std::string serial = default_serial;
    std::string trace;
    bool headless = false;
    bool no_view = false;              // no picture of the plot beside the screen
    std::vector<std::uint8_t> keys;    // PC key bytes typed after start-up
    std::vector<TimedKey> timed_keys;  // pressed while a command runs
    std::string screen;
    bool simulate = false;
    std::string svg = default_svg;
    double step_rate = cli::default_step_rate;  // 0: every motion done at once
    bool fast = false;
    std::vector<DriveMapping> drives;
    std::string board;
    // The board job's plot order by its name (file, short or nearest), as
    // the program reads it from its environment.
    std::string order = "file";
    OnReconnect on_reconnect = OnReconnect::wait;
    // The job journal: where it is (empty: the device's own in the state
    // folder), whether there is one, and whether to resume its job without
    // asking, with the pen brought to the job's origin.
    std::string journal;
    bool no_journal = false;
    bool resume = false;
    bool from_origin = false;
    unsigned give_up_after_s = default_give_up_after_s;
    // The web face: [ADDRESS:]PORT of the steering page and of a page that
    // only watches (empty: none), and the steering page's token from the
    // settings file (empty: a new one at each start).
    std::string web;
    std::string web_view_only;
    std::string web_token;
    bool list_ports = false;
    bool history = false;  // --history: print the job history and exit
    std::string config;    // --config FILE: the settings file named
    bool no_config = false;
    bool help = false;
    bool version = false;
};

// The parsed options, or a one-line reason why the command line is wrong.
struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};

// The command line alone (args without argv[0]).
ParsedOptions parse_options(const std::vector<std::string>& args);

// The options of a run: the settings file's (the one --config names, else
// the one at `usual_settings`, if there is one there; none with
// --no-config), then the command line's, which win. A bad line of the file
// is refused with the file's name and the line's number.
ParsedOptions read_options(const std::vector<std::string>& args, const std::string& usual_settings);

// `usual_settings`: where the settings file is looked for on this machine.
void print_help(std::ostream& out, const std::string& usual_settings = {});
void print_version(std::ostream& out);

// The options and the exit statuses, as the help and the manual page show them.
std::vector<cli::OptionHelp> option_help();
std::vector<cli::ExitStatusHelp> exit_status_help();

}  // namespace host
