/*
 * Turns the command line into Options and prints the help from the same table, so an option is
 * added in one place. For each argument take_option() finds the table entry by name and apply()
 * stores the value. The names seen are collected on the way, for refusing repeats and for
 * check_combinations(), which runs after the last argument. Throughout, an empty string means
 * success and any other text is the reason shown to the user; the first reason ends the parsing.
 */
#include "host/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <sstream>

#include "board/plot_job.h"
#include "host/keys.h"

namespace host {

namespace {

// One option of the command line. It sets a flag, stores its argument in a
// text field, or hands the argument to `parse`, which returns a one-line
// reason when the argument is bad.
struct OptionSpec {
    const char* name = nullptr;      // without the leading "--"
    const char* argument = nullptr;  // what the help calls its argument; nullptr for a flag
    const char* help = nullptr;
    // A plain function pointer, which a lambda without captures converts to; that lets the table
    // be constexpr.
    std::string (*default_of)() = nullptr;  // the default the help shows, if any
    // Without it, take_option() refuses a second use of the option.
    bool repeatable = false;
    bool simulation_only = false;  // meaningful only with --simulate
    // Pointers to members: the table names the field, and apply() supplies the Options object.
    // Each entry sets exactly one of flag, text and parse.
    bool Options::*flag = nullptr;
    std::string Options::*text = nullptr;
    std::string (*parse)(Options&, const std::string& argument) = nullptr;
};

std::string set_keys(Options& o, const std::string& list) {
    std::string error;
    parse_key_list(list, o.keys, error);
    return error;
}

std::string add_drive(Options& o, const std::string& text) {
    // Three characters are the least that hold a letter, '=' and a folder: "C=" is refused,
    // "c=/tmp" maps C. The cast is needed because isalpha() is undefined for negative char values.
    if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0])))
        return "--drive: expected L=DIR (a drive letter and a folder), got '" + text + "'";
    // Upper case before the search below, so that "c=/a" and "C=/b" count as the same drive.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const std::string folder = text.substr(2);
    // With an error_code the check does not throw; a path that cannot be looked up is simply not a
    // folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return "--drive: '" + folder + "' is not a folder";
    // The option is repeatable, so take_option() lets it through each time and a repeated letter
    // must be caught here.
    const bool taken = std::any_of(o.drives.begin(), o.drives.end(),
                                   [&](const DriveMapping& d) { return d.letter == letter; });
    if (taken) return std::string("--drive: drive ") + letter + ": given twice";
    o.drives.push_back({letter, folder});
    return {};
}

// The board must be a plain file: a folder would read as an empty board,
// and a FIFO or a device could block the job or never end. The open is
// non-blocking so that the check itself cannot hang on a FIFO.
std::string set_board(Options& o, const std::string& file) {
    // Opening also shows that the file exists and may be read. A folder opens for reading too,
    // hence the checks that follow.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return "--board: cannot open '" + file + "': " + std::strerror(errno);
    ::close(fd);
    std::error_code ec;
    // A folder would fail the next test as well; it is tested first only to get the clearer
    // message.
    if (std::filesystem::is_directory(file, ec))
        return "--board: '" + file + "' is a folder, not a board file";
    if (!std::filesystem::is_regular_file(file, ec))
        return "--board: '" + file + "' is not a plain file";
    o.board = file;
    return {};
}

std::string set_step_rate(Options& o, const std::string& text) {
    char* end = nullptr;
    // strtod() sets errno on a range error but does not clear it, so an old value would look like
    // a failure.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Each test catches something else: errno "1e999", the end pointer "100x", isfinite() "inf"
    // and "nan" (which is not below 0 either). Empty text would pass as 0, but take_option() has
    // refused it already.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0)
        return "--step-rate: expected a number of steps per second, 0 or more, got '" + text + "'";
    o.step_rate = value;
    return {};
}

// A stream drops trailing zeros, so 400 shows as "400" where std::to_string() would give
// "400.000000".
std::string number_text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Columns of the help text, and where the meanings of the exit statuses start.
constexpr std::size_t help_width = 79;
// Must exceed the longest status with its two leading blanks, or the padding in print_help() would
// wrap below zero. "  128+N" takes 7 of the 10 columns.
constexpr std::size_t exit_status_indent = 10;

// The order here is the order in the help. Names must be unique, as find_option() returns the
// first match.
constexpr OptionSpec option_table[] = {
    {.name = "serial",
     .argument = "DEVICE",
     .help = "serial device the plotter hangs on",
     .default_of = [] { return std::string(default_serial); },
     .text = &Options::serial},
    {.name = "simulate",
     .help = "drive a simulated plotter instead of a serial device",
     .flag = &Options::simulate},
    {.name = "svg",
     .argument = "FILE",
     .help = "where the simulated plotter's drawing goes, rewritten after every command",
     .default_of = [] { return std::string(default_svg); },
     .simulation_only = true,
     .text = &Options::svg},
    {.name = "step-rate",
     .argument = "STEPS",
     .help = "steps per second of the simulated plotter, 0 for motions done at once",
     .default_of = [] { return number_text(default_step_rate); },
     .simulation_only = true,
     .parse = set_step_rate},
    {.name = "fast",
     .help = "run on virtual time: every wait is skipped, the ticks still count",
     .simulation_only = true,
     .flag = &Options::fast},
    {.name = "trace",
     .argument = "FILE",
     .help = "write every frame sent and every byte received to FILE",
     .text = &Options::trace},
    {.name = "headless",
     .help = "no terminal: the screen lives in memory and the keys come from --keys; when they run out "
             "the run ends with exit status 3",
     .flag = &Options::headless},
    {.name = "keys",
     .argument = "LIST",
     .help = "keys typed after start-up, before the terminal's: comma-separated key names (below) or "
             "single characters",
     .parse = set_keys},
    {.name = "screen",
     .argument = "FILE",
     .help = "at the end, write the screen to FILE: 25 lines of characters, an empty line, 25 lines of "
             "attributes in hex",
     .text = &Options::screen},
    {.name = "drive",
     .argument = "L=DIR",
     .help = "map DOS drive L: to folder DIR (repeatable; D: is the current folder)",
     .repeatable = true,
     .parse = add_drive},
    {.name = "board",
     .argument = "FILE",
     .help = "host file that the plot job reads instead of its board file",
     .default_of = [] { return std::string(board::board_file); },
     .parse = set_board},
    {.name = "list-ports",
     .help = "list the serial devices of this machine, one a line, and exit",
     .flag = &Options::list_ports},
    {.name = "help", .help = "show this help and exit", .flag = &Options::help},
    {.name = "version", .help = "show the version and exit", .flag = &Options::version},
};

// Stores the option's argument (empty for a flag); a reason when it is bad.
std::string apply(const OptionSpec& entry, Options& o, const std::string& argument) {
    if (entry.flag) o.*entry.flag = true;
    if (entry.text) o.*entry.text = argument;
    return entry.parse ? entry.parse(o, argument) : std::string();
}

// The pointer leads into the static table, so it stays valid; nullptr means no such option.
const OptionSpec* find_option(const std::string& name) {
    for (const OptionSpec& entry : option_table)
        if (name == entry.name) return &entry;
    return nullptr;
}

bool given(const std::vector<std::string>& seen, const char* name) {
    return std::find(seen.begin(), seen.end(), name) != seen.end();
}

// Options that only make sense together, checked once all are read.
std::string check_combinations(const Options& o, const std::vector<std::string>& seen) {
    // The names seen decide, not the field: its value cannot tell a default from the same text
    // typed by the user.
    if (o.simulate && given(seen, "serial")) return "--serial and --simulate exclude each other";
    // Running after all arguments are read makes their order irrelevant: "--fast --simulate"
    // passes like "--simulate --fast".
    for (const OptionSpec& entry : option_table)
        if (entry.simulation_only && !o.simulate && given(seen, entry.name))
            return std::string("--") + entry.name + " needs --simulate";
    return {};
}

// Takes the option at args[i] (and its argument), advancing i.
std::string take_option(const std::vector<std::string>& args, std::size_t& i, Options& o,
                        std::vector<std::string>& seen) {
    const std::string& arg = args[i];
    // A lone "--" is refused here, not taken as the end of the options; single-dash forms such as
    // "-h" fail on the next line.
    if (arg.empty() || arg[0] != '-' || arg == "--") return "unexpected argument '" + arg + "' (see --help)";
    if (arg.rfind("--", 0) != 0) return "unknown option '" + arg + "' (see --help)";
    // The first '=' splits name and value, so "--drive=C=/tmp" gives "drive" and "C=/tmp". The
    // argument starts with "--", so eq is at least 2 and eq - 2 cannot wrap.
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionSpec* entry = find_option(name);
    if (!entry) return "unknown option '--" + name + "' (see --help)";
    if (given(seen, entry->name) && !entry->repeatable) return "option '--" + name + "' given twice";
    seen.push_back(entry->name);
    if (!entry->argument) {
        // "--fast=1" is an error, because ignoring the value would also turn "--fast=0" on.
        if (eq != std::string::npos) return "option '--" + name + "' takes no argument";
        return apply(*entry, o, {});
    }
    std::string value;
    // A following argument that starts with "--" is taken as the next option, so "--svg --fast"
    // reports a missing argument. Such a value can still be given as "--svg=--name". A single dash
    // is accepted: "--step-rate -1" reaches set_step_rate(), which refuses it.
    if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        // Advancing i makes the loop in parse_options() skip the value.
        value = args[++i];
    }
    // Catches both a missing argument and an explicit empty one, as in "--svg=".
    if (value.empty()) return "option '--" + name + "' needs an argument (" + entry->argument + ")";
    return apply(*entry, o, value);
}

// Writes `text` in lines of at most help_width columns, every line but the
// first indented by `indent` (the first continues what is already there).
void print_wrapped(std::ostream& out, const std::string& text, std::size_t indent, std::size_t column) {
    std::size_t start = 0;
    while (start < text.size()) {
        // At least 1, so that a column at or past the help's width neither wraps the subtraction
        // nor stops the progress.
        std::size_t room = help_width > column ? help_width - column : 1;
        std::size_t end = text.size();
        if (end - start > room) {
            // The search starts at start + room, one past the last usable column, so a line that
            // fills the room exactly is kept. With room 5, "abc defg hi" breaks at the blanks at 3
            // and 8, giving "abc", "defg" and "hi".
            end = text.rfind(' ', start + room);
            // A word longer than the room is not split: the line runs over the width to the next
            // blank or the end of the text.
            if (end == std::string::npos || end <= start) end = text.find(' ', start + room);
            if (end == std::string::npos) end = text.size();
        }
        out << text.substr(start, end - start) << '\n';
        // Steps over the blank at the break. After the last line, start lies past the end, which
        // ends the loop without writing an indent.
        start = end + 1;
        if (start < text.size()) out << std::string(indent, ' ');
        column = indent;
    }
}

// The notes share one pair of brackets: an option with a default that needs the simulator ends in
// "(default ...; with --simulate)", a flag like --fast in "(with --simulate)".
std::string described(const OptionSpec& entry) {
    std::string text = entry.help;
    std::string notes;
    if (entry.default_of) notes = "default " + entry.default_of();
    if (entry.simulation_only) notes += std::string(notes.empty() ? "" : "; ") + "with --simulate";
    return notes.empty() ? text : text + " (" + notes + ")";
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        parsed.error = take_option(args, i, parsed.options, seen);
        // Options read before the bad one stay set in the result, so a caller must look at the
        // error first.
        if (!parsed.error.empty()) return parsed;
    }
    const Options& o = parsed.options;
    // Requests that only print something skip the combination check, so "--help --fast" still
    // shows the help. An unknown or malformed option is reported even beside --help.
    if (!o.help && !o.version && !o.list_ports) parsed.error = check_combinations(o, seen);
    return parsed;
}

void print_help(std::ostream& out) {
    out << "Usage: plotter [OPTION]...\n"
           "Operator console of the PCB pen plotter. It drives the plotter on a serial\n"
           "line, or a simulated one that draws what the plotter would draw.\n\n";
    const std::vector<OptionHelp> options = option_help();
    std::size_t width = 0;
    for (const OptionHelp& o : options)
        width = std::max(width, o.name.size() + (o.argument.empty() ? 0 : o.argument.size() + 1));
    // Four columns for the leading "  --" and two blanks before the text. The widest entry,
    // "step-rate STEPS", has 15 characters and gives an indent of 21. No left part is longer than
    // indent - 2, so the padding below cannot wrap.
    const std::size_t indent = width + 6;
    for (const OptionHelp& o : options) {
        std::string left = "  --" + o.name;
        if (!o.argument.empty()) left += " " + o.argument;
        out << left << std::string(indent - left.size(), ' ');
        print_wrapped(out, o.text, indent, indent);
    }
    out << "\nKey names for --keys: ";
    // 22 is the length of "Key names for --keys: ", already on the line; it must change with that
    // text.
    print_wrapped(out, key_names() + ".", 2, 22);
    out << "\nExit status:\n";
    for (const ExitStatusHelp& e : exit_status_help()) {
        const std::string left = "  " + e.status;
        out << left << std::string(exit_status_indent - left.size(), ' ');
        print_wrapped(out, e.meaning, exit_status_indent, exit_status_indent);
    }
}

// The table's null argument of a flag becomes an empty string here, as std::string cannot be built
// from a null pointer. print_help() takes an empty argument as the mark of a flag.
std::vector<OptionHelp> option_help() {
    std::vector<OptionHelp> help;
    for (const OptionSpec& entry : option_table)
        help.push_back({entry.name, entry.argument ? entry.argument : "", described(entry)});
    return help;
}

// The numbers come from the constants the run exits with, so the text follows a change of them.
// With a base of 128, SIGINT ends in 130 and SIGTERM in 143.
std::vector<ExitStatusHelp> exit_status_help() {
    const std::string signal_base = std::to_string(exit_signal_base);
    return {
        {std::to_string(exit_success), "after the menu's exit command, and after --help, --version and "
                                       "--list-ports"},
        {std::to_string(exit_failure),
         "an internal error ended the run (the plotter was sent the stop frame)"},
        {std::to_string(exit_usage),
         "a bad option, or a serial device, terminal or file that cannot be used"},
        {std::to_string(exit_keys_ran_out), "--headless ran out of keys"},
        {signal_base + "+N", "ended by signal N (" + signal_base +
                                 "+2 for SIGINT, +15 for SIGTERM, +1 for SIGHUP); the plotter was sent "
                                 "the stop frame"},
    };
}

void print_version(std::ostream& out) { out << "plotter " << PLOTTER_VERSION << '\n'; }

}  // namespace host
