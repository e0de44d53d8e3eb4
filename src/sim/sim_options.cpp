/*
 * Turns the command line into a SimOptions by running the arguments through one table of entries,
 * whose setters store a value or hand back an error text. The help is drawn from the same table,
 * so an option added there is both parsed and documented. parse_sim_options lets the table do its
 * work first, then makes the checks that span several options, and gives back either the options
 * or one error line. The last two functions translate the options into the controller's settings
 * and the plan of its disappearances; they check nothing themselves.
 */
#include "sim/sim_options.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <sstream>

#include "cli/option_parser.h"
#include "cli/step_rate.h"

namespace sim {

namespace {

using OptionEntry = cli::OptionEntry<SimOptions>;

// Quiet time after a command before a chattering controller speaks up.
constexpr std::uint64_t chatter_after_us = 200'000;

// The string a setter returns is its error; an empty one means that the value was taken.
std::string set_step_rate(SimOptions& o, const std::string& text) {
    return cli::read_step_rate(text, o.step_rate);
}

// The largest count any of the whole-number options takes.
constexpr unsigned long long largest_count = 1'000'000'000;

// A whole number from `least` to largest_count, in plain digits.
bool read_count(const std::string& text, unsigned long long least, unsigned long long& value) {
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    value = std::strtoull(text.c_str(), &end, 10);
    // strtoull itself skips leading blanks and accepts a sign, turning "-1" into a huge number, so
    // the first character must be a digit; this also refuses an empty text. "12x" fails because
    // `end` stops at the x. `value` is overwritten even when the result is false, so callers read
    // into a local and store it only on success.
    return text[0] >= '0' && text[0] <= '9' && errno == 0 && *end == '\0' && value >= least &&
           value <= largest_count;
}

std::string set_garble(SimOptions& o, const std::string& text) {
    unsigned long long value = 0;
    // Zero is refused because garble_every keeps it for "no frame is corrupted".
    if (!read_count(text, 1, value))
        return "--garble: expected a whole number of frames, 1 or more, got '" + text + "'";
    // The cast loses nothing where unsigned has 32 bits: read_count lets through at most
    // 1,000,000,000.
    o.garble_every = static_cast<unsigned>(value);
    return {};
}

std::string set_vanish_after(SimOptions& o, const std::string& text) {
    unsigned long long value = 0;
    // As with --garble, zero is taken already: in vanish_after it means that the device never
    // vanishes.
    if (!read_count(text, 1, value))
        return "--vanish-after: expected a whole number of frames, 1 or more, got '" + text + "'";
    o.vanish_after = value;
    return {};
}

std::string set_vanish_for(SimOptions& o, const std::string& text) {
    unsigned long long value = 0;
    // Zero is a real value here, an absence of no length, so the least is 0 and not 1.
    if (!read_count(text, 0, value))
        return "--vanish-for: expected a whole number of milliseconds, 0 or more, got '" + text + "'";
    o.vanish_for_ms = value;
    return {};
}

std::string set_vanish_times(SimOptions& o, const std::string& text) {
    unsigned long long value = 0;
    if (!read_count(text, 1, value))
        return "--vanish-times: expected a whole number, 1 or more, got '" + text + "'";
    o.vanish_times = static_cast<unsigned>(value);
    return {};
}

// A by-id style path names folders of its own, which are the adapter's to
// make: one that is not there is a bad argument, told before anything is
// served.
std::string set_link(SimOptions& o, const std::string& path) {
    // A bare name such as "plotter" has an empty parent path; it lies in the current directory and
    // needs no folder check.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::error_code ec;
    // The overload with an error code does not throw: a folder that cannot be examined counts as
    // not there and ends in the same message.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return "--link " + path + ": no folder " + folder;
    o.link_path = path;
    return {};
}

// The help of --vanish-mid-frame names the count.
static_assert(cut_frame_bytes == 7);

// An entry stores its argument through a member pointer (.text, .flag) or, where the value has to
// be checked, through a .parse setter. .needs names the option without which the entry is refused.
// The "1" shown as the default of --vanish-times is written out by hand and has to match the
// initialiser in SimOptions.
constexpr OptionEntry option_table[] = {
    {.name = "svg",
     .argument = "FILE",
     .help = "write the plot to FILE; it is also rewritten about every second while it changes",
     .default_of = [] { return std::string(default_svg_path); },
     .text = &SimOptions::svg_path},
    {.name = "frames",
     .argument = "FILE",
     .help = "record every received frame in FILE, one line each",
     .text = &SimOptions::frames_path},
    {.name = "link",
     .argument = "PATH",
     .help = "make a symlink PATH to the slave device (removed at exit); its folder must exist",
     .parse = set_link},
    {.name = "step-rate",
     .argument = "N",
     .help = "motions take |count|/N seconds, 0 for at once",
     .default_of = [] { return cli::number_text(cli::default_step_rate); },
     .parse = set_step_rate},
    {.name = "no-answer", .help = "never answer a motion frame", .flag = &SimOptions::no_answer},
    {.name = "answer-twice",
     .help = "answer every motion frame with two bytes",
     .flag = &SimOptions::answer_twice},
    {.name = "chatter",
     .help = "send an unsolicited byte when the line is quiet after a command",
     .flag = &SimOptions::chatter},
    {.name = "garble",
     .argument = "N",
     .help = "corrupt one byte of every Nth frame before decoding it",
     .parse = set_garble},
    {.name = "baud-pace",
     .help = "pace both directions as a 9600 baud line would",
     .flag = &SimOptions::baud_pace},
    {.name = "vanish-after",
     .argument = "N",
     .help = "vanish as a pulled USB adapter does once the Nth good frame is answered and read "
             "(the device and --link go, the program's end hangs up), then come back at the same "
             "--link on a new device with the pen, the drawing and the frame record kept",
     .parse = set_vanish_after},
    {.name = "vanish-mid-frame",
     .help = "vanish instead once 7 bytes of the frame after the Nth are taken; the device drops "
             "them, so that frame is decoded cleanly when it is sent again whole",
     .needs = "vanish-after",
     .flag = &SimOptions::vanish_mid_frame},
    {.name = "vanish-for",
     .argument = "MS",
     .help = "stay away MS milliseconds",
     .default_of = [] { return std::to_string(default_absent_ms); },
     .needs = "vanish-after",
     .parse = set_vanish_for},
    {.name = "vanish-times",
     .argument = "N",
     .help = "how often to vanish: again after every further --vanish-after frames",
     .default_of = [] { return std::string("1"); },
     .needs = "vanish-after",
     .parse = set_vanish_times},
    {.name = "help", .short_name = 'h', .help = "show this help and exit", .flag = &SimOptions::help},
    {.name = "version", .help = "show the version and exit", .flag = &SimOptions::version},
};
constexpr std::span<const OptionEntry> table{option_table};

ParsedOptions failure(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

ParsedOptions parse_sim_options(int argc, const char* const* argv) {
    SimOptions o;
    cli::Seen seen;
    // Skips the program name, so argc must be at least 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string error = cli::parse_table(table, args, o, seen);
    if (!error.empty()) return failure(error);
    // Help and version win before the checks across options: "--help --vanish-for 5" still shows
    // the help, though --vanish-after is absent. A bad argument has already been refused by then.
    if (o.help || o.version) return {o, {}};
    // Works from `seen` and not from the options, whose defaults cannot tell a --vanish-times 1
    // that was typed from one left out.
    if (std::string unmet = cli::unmet_need(table, seen); !unmet.empty()) return failure(unmet);
    if (o.no_answer && o.answer_twice)
        return failure("--no-answer and --answer-twice cannot be used together");
    return {o, {}};
}

std::string sim_usage() {
    std::ostringstream out;
    out << "Usage: plotter-sim [OPTION]...\n"
           "Serve a simulated pen plotter controller on a pseudo-terminal. The slave\n"
           "device's path is printed on standard output; connect the plotter program\n"
           "to it. Runs until interrupted (SIGINT, SIGTERM or SIGHUP), then writes the\n"
           "plot and a line of statistics on standard error.\n"
           "\n"
           "With --vanish-after it also acts out a USB serial adapter that is pulled and\n"
           "plugged back in: its end of the line closes (the program's reads and writes\n"
           "fail, its poll sees a hang-up), the device and the --link symlink go, and\n"
           "after --vanish-for a new device with another number comes up at the same\n"
           "--link path; its path is printed again. The controller keeps its pen, its\n"
           "position and its drawing; bytes of a frame cut off are dropped with the\n"
           "device. The frame record marks the gap with '# vanished' and '# back' lines.\n"
           "\n";
    cli::print_options(out, sim_option_help());
    out << "\nExit status: " << sim_exit_status << '\n';
    return out.str();
}

std::vector<cli::OptionHelp> sim_option_help() { return cli::option_help(table); }

Settings controller_settings(const SimOptions& options) {
    Settings s;
    s.step_rate = options.step_rate;
    s.answer = !options.no_answer;
    s.answers_per_frame = options.answer_twice ? 2 : 1;
    // In microseconds: 200,000 is a fifth of a second. Without --chatter the field is 0.
    s.chatter_after_us = options.chatter ? chatter_after_us : 0;
    s.keep = Keep::strokes;  // kept only for the picture
    return s;
}

// The other three fields matter only when after_frames is not 0. A command line that sets them
// without --vanish-after is refused by parse_sim_options, unless it asks for help or the version.
VanishPlan vanish_plan(const SimOptions& options) {
    return {.after_frames = options.vanish_after,
            .mid_frame = options.vanish_mid_frame,
            .times = options.vanish_times,
            .absent_ms = options.vanish_for_ms};
}

}  // namespace sim
