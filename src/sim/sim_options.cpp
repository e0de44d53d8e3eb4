#include "sim/sim_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace sim {

namespace {

// Quiet time after a command before a chattering controller speaks up.
constexpr std::uint64_t chatter_after_us = 200'000;

bool parse_rate(const std::string& text, double& rate) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    rate = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(rate) && rate >= 0;
}

bool parse_frame_interval(const std::string& text, unsigned& every) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > 1'000'000'000) return false;
    every = static_cast<unsigned>(value);
    return true;
}

ParsedOptions failure(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

ParsedOptions parse_sim_options(int argc, const char* const* argv) {
    SimOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inline_value;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inline_value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const bool takes_value = arg == "--svg" || arg == "--frames" || arg == "--link" ||
                                 arg == "--step-rate" || arg == "--garble";
        if (inline_value && !takes_value) return failure("option '" + arg + "' takes no value");
        std::string value;
        if (takes_value) {
            if (inline_value) value = *inline_value;
            else if (i + 1 < argc) value = argv[++i];
            else return failure("option '" + arg + "' needs a value");
            if (value.empty()) return failure("option '" + arg + "' needs a value");
        }

        if (arg == "--svg") o.svg_path = value;
        else if (arg == "--frames") o.frames_path = value;
        else if (arg == "--link") o.link_path = value;
        else if (arg == "--step-rate") {
            if (!parse_rate(value, o.step_rate))
                return failure("--step-rate needs a number of steps per second, 0 or more, not '" + value + "'");
        } else if (arg == "--garble") {
            if (!parse_frame_interval(value, o.garble_every))
                return failure("--garble needs a whole number of frames, 1 or more, not '" + value + "'");
        } else if (arg == "--no-answer") o.no_answer = true;
        else if (arg == "--answer-twice") o.answer_twice = true;
        else if (arg == "--chatter") o.chatter = true;
        else if (arg == "--baud-pace") o.baud_pace = true;
        else if (arg == "--help" || arg == "-h") o.help = true;
        else if (arg == "--version") o.version = true;
        else if (arg.rfind("-", 0) == 0) return failure("unknown option '" + arg + "' (try --help)");
        else return failure("unexpected argument '" + arg + "' (try --help)");
    }
    if (o.no_answer && o.answer_twice)
        return failure("--no-answer and --answer-twice cannot be used together");
    return {o, {}};
}

std::string sim_usage() {
    return "Usage: plotter-sim [OPTION]...\n"
           "Serve a simulated pen plotter controller on a pseudo-terminal. The slave\n"
           "device's path is printed on standard output; connect the plotter program\n"
           "to it. Runs until interrupted (SIGINT or SIGTERM), then writes the plot\n"
           "and a line of statistics.\n"
           "\n"
           "  --svg FILE        write the plot to FILE (default plotter-sim.svg); it is\n"
           "                    also rewritten about every second while it changes\n"
           "  --frames FILE     record every received frame in FILE, one line each\n"
           "  --link PATH       make a symlink PATH to the slave device (removed at exit)\n"
           "  --step-rate N     motions take |count|/N seconds (default 0: at once)\n"
           "  --no-answer       never answer a motion frame\n"
           "  --answer-twice    answer every motion frame with two bytes\n"
           "  --chatter         send an unsolicited byte when the line is quiet after a command\n"
           "  --garble N        corrupt one byte of every Nth frame before decoding it\n"
           "  --baud-pace       pace both directions as a 9600 baud line would\n"
           "  --help            show this help and exit\n"
           "  --version         show the version and exit\n"
           "\n"
           "Exit status: 0 after a signal, 1 on a runtime failure, 2 on bad options.\n";
}

Settings controller_settings(const SimOptions& options) {
    Settings s;
    s.step_rate = options.step_rate;
    s.answer = !options.no_answer;
    s.answers_per_frame = options.answer_twice ? 2 : 1;
    s.chatter_after_us = options.chatter ? chatter_after_us : 0;
    s.keep = Keep::strokes;  // kept only for the picture
    return s;
}

}  // namespace sim
