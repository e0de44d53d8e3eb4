/*
 * Turns command-line arguments and the lines of a settings file into one Options value or a
 * one-line error. A table ties option names to a flag, a text member or a parse function that
 * returns an empty string on success; the same table feeds the argument parser, the settings
 * reader and the help. read_options goes over the arguments twice: first to learn which settings
 * file applies and what was given, then again on top of the file's settings that survive. Rules
 * between options are checked afterwards, from the list of names seen, since they may be given in
 * any order.
 */
#include "settings/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <span>

#include "board/plot_job.h"
#include "board/plot_order.h"
#include "cli/option_parser.h"
#include "cli/step_rate.h"
#include "settings/settings_file.h"
#include "settings/web_settings.h"
#include "terminal/keys.h"

namespace host {

namespace {

using OptionEntry = cli::OptionEntry<Options>;

// Fills two members from one list, the plain keys and the timed ones. The outcome is told by the
// message alone: an empty string means the list was accepted.
std::string set_keys(Options& o, const std::string& list) {
    std::string error;
    parse_key_list(list, o.keys, &o.timed_keys, error);
    return error;
}

// Appends one mapping a call, which is what makes the option repeatable. Nothing is stored until
// all the checks have passed.
std::string add_drive(Options& o, const std::string& text) {
    // The length test comes first so that text[0] and text[1] exist and at least one character is
    // left for the folder: "D=" is refused here, "D=." goes on. The casts matter because isalpha
    // and toupper are undefined for a negative char.
    if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0])))
        return "--drive: expected L=DIR (a drive letter and a folder), got '" + text + "'";
    // Stored in upper case, so that d=one and D=two count as the same drive.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const std::string folder = text.substr(2);
    std::error_code ec;
    // With an error_code the test returns false instead of throwing, so a path that does not exist
    // gets the same message as a plain file.
    if (!std::filesystem::is_directory(folder, ec)) return "--drive: '" + folder + "' is not a folder";
    // A clash here lies within the command line or within the settings file, not between them:
    // standing_settings drops the file's mapping of a letter that the command line maps.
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
    // Opening for reading reports a missing file or a missing permission now, with the system's
    // reason, rather than in the middle of a run. A folder can be opened this way too, hence the
    // type checks that follow.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return "--board: cannot open '" + file + "': " + std::strerror(errno);
    ::close(fd);
    std::error_code ec;
    // Both checks follow symbolic links, so a link to a plain file is accepted. The folder is told
    // apart first only to get its own message.
    if (std::filesystem::is_directory(file, ec))
        return "--board: '" + file + "' is a folder, not a board file";
    if (!std::filesystem::is_regular_file(file, ec)) return "--board: '" + file + "' is not a plain file";
    o.board = file;
    return {};
}

// The match is exact and case-sensitive, and a refused word leaves the option as it was.
std::string set_on_reconnect(Options& o, const std::string& text) {
    if (text == "wait")
        o.on_reconnect = OnReconnect::wait;
    else if (text == "continue")
        o.on_reconnect = OnReconnect::go_on;
    else
        return "--on-reconnect: expected 'wait' or 'continue', got '" + text + "'";
    return {};
}

// The order is kept as its name, not as an enum. The comparisons use the constants of
// board/plot_order.h, but the message spells the names out, so a renamed or added order has to be
// changed in both.
std::string set_order(Options& o, const std::string& text) {
    if (text != board::order_file_name && text != board::order_short_name &&
        text != board::order_nearest_name)
        return "--order: expected 'file', 'short' or 'nearest', got '" + text + "'";
    o.order = text;
    return {};
}

// The journal is read back and cut at its end: it must be a plain file
// (or none yet), never a folder, a device or a FIFO.
std::string set_journal(Options& o, const std::string& file) {
    std::error_code ec;
    // One status serves all the tests below. For a file that does not exist yet, exists() is
    // false, so its path is accepted and the journal can be created later.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) return "--journal: '" + file + "' is a folder, not a file";
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return "--journal: '" + file + "' is not a plain file";
    o.journal = file;
    return {};
}

// Whole seconds, up to a day's worth of them times a hundred.
std::string set_give_up_after(Options& o, const std::string& text) {
    constexpr unsigned long most = 8'640'000;
    // The digits are checked by hand because strtoul would take leading blanks and a sign: "-5",
    // "+5", " 5" and an empty text all stop here.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    // strtoul sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like ERANGE. With it cleared, "8640000" is accepted, "8640001" fails
    // the limit and a number of thirty digits fails with ERANGE.
    errno = 0;
    const unsigned long seconds = digits ? std::strtoul(text.c_str(), nullptr, 10) : 0;
    if (!digits || errno == ERANGE || seconds > most)
        return "--give-up-after: expected whole seconds from 0 to " + std::to_string(most) + ", got '" +
               text + "'";
    // The cast loses nothing, as the limit above fits in a 32-bit unsigned.
    o.give_up_after_s = static_cast<unsigned>(seconds);
    return {};
}

std::string set_step_rate(Options& o, const std::string& text) {
    return cli::read_step_rate(text, o.step_rate);
}

// An entry acts through one of .flag, .text or .parse; .needs names another option that must be
// given too. Designated initializers have to follow the order in which OptionEntry declares its
// members, so copy the order used here. What .default_of returns is only text: the value a run
// starts with is the initializer in Options, and the two must be kept in step by hand, as with
// "wait" and OnReconnect::wait.
constexpr OptionEntry option_table[] = {
    {.name = "serial",
     .argument = "DEVICE",
     .help = "serial device the plotter hangs on",
     .default_of = [] { return std::string(default_serial); },
     .text = &Options::serial},
    {.name = "on-reconnect",
     .argument = "WHAT",
     .help = "once a serial device that went away is back: 'wait' for Space (the frame in doubt sent "
             "again or its answer taken as received, then the job goes on) or Esc (the command ends); "
             "'continue' goes on by itself, as a Space would",
     .default_of = [] { return std::string("wait"); },
     .parse = set_on_reconnect},
    {.name = "journal",
     .argument = "FILE",
     .help = "keep the job journal, from which a job cut short by the program's end resumes, in FILE "
             "instead of the serial device's own in $XDG_STATE_HOME/plotter (else ~/.local/state/plotter)",
     .parse = set_journal},
    {.name = "no-journal", .help = "keep no job journal", .flag = &Options::no_journal},
    {.name = "resume",
     .help = "resume the job of the journal without asking, or exit with status 2 saying why it cannot be "
             "resumed",
     .command_line_only = true,
     .flag = &Options::resume},
    {.name = "from-origin",
     .help = "the plotter was switched off since: the operator has brought the pen to the job's origin, "
             "and the host travels from there with the pen up to where the job goes on",
     .needs = "resume",
     .command_line_only = true,
     .flag = &Options::from_origin},
    {.name = "give-up-after",
     .argument = "SECONDS",
     .help = "how long a --headless run waits for a serial device that went away before it ends with "
             "exit status 3, saying so; 0 waits for ever",
     .default_of = [] { return std::to_string(default_give_up_after_s); },
     .parse = set_give_up_after},
    {.name = "web",
     .argument = "[ADDRESS:]PORT",
     .help = "serve a page that shows the run and takes its keys, from any browser: on PORT of the "
             "loopback address (0: a free one), or of ADDRESS, which must be named to reach it from "
             "elsewhere (0.0.0.0:8080). Its address with its token goes to stderr at start",
     .parse = set_web},
    {.name = "web-view-only",
     .argument = "[ADDRESS:]PORT",
     .help = "serve a page that only watches (it takes no keys), with a token of its own",
     .parse = set_web_view_only},
    {.name = "web-token",
     .argument = "TOKEN",
     .help = "in the settings file only, which must then be readable by its owner alone: the "
             "steering page's token, instead of a new random one at each start (16 or more letters, "
             "digits, - _ . ~)",
     .parse = set_web_token},
    {.name = "simulate",
     .help = "drive a simulated plotter instead of a serial device",
     .flag = &Options::simulate},
    {.name = "svg",
     .argument = "FILE",
     .help = "where the simulated plotter's drawing goes, rewritten after every command (a FIFO takes the "
             "last one, at the end)",
     .default_of = [] { return std::string(default_svg); },
     .needs = "simulate",
     .text = &Options::svg},
    {.name = "step-rate",
     .argument = "STEPS",
     .help = "steps per second of the simulated plotter, 0 for motions done at once",
     .default_of = [] { return cli::number_text(cli::default_step_rate); },
     .needs = "simulate",
     .parse = set_step_rate},
    {.name = "fast",
     .help = "run on virtual time: every wait is skipped, the ticks still count",
     .needs = "simulate",
     .flag = &Options::fast},
    {.name = "trace",
     .argument = "FILE",
     .help = "write every frame sent and every byte received to FILE",
     .text = &Options::trace},
    {.name = "headless",
     .help = "no terminal: the screen lives in memory and the keys come from --keys; when they run out "
             "the run ends with exit status 3",
     .flag = &Options::headless},
    {.name = "no-view",
     .help = "no picture of the plot beside or below the screen, however large the terminal",
     .flag = &Options::no_view},
    {.name = "keys",
     .argument = "LIST",
     .help = "keys typed after start-up, before the terminal's: comma-separated key names (below) or "
             "single characters; space@N is pressed during a command once N frames have gone out, esc@N "
             "at the first hold after that",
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
    {.name = "order",
     .argument = "ORDER",
     .help = "the order the board job plots in: 'file', the board file's (pads as they are read, then the "
             "outline and the wires); 'short', the same pads and wires, each wire from either end, in an "
             "order of short pen-up travel worked out once the board is read; 'nearest', each next one "
             "the nearest left (short travel's first draft, for comparison)",
     .default_of = [] { return std::string(board::order_file_name); },
     .parse = set_order},
    {.name = "list-ports",
     .help = "list the serial devices of this machine, each as a line for the settings file "
             "('serial = DEVICE'), and exit",
     .command_line_only = true,
     .flag = &Options::list_ports},
    {.name = "history",
     .help = "print the job history, a line a board job: when, the board, the device, the frames, the "
             "time it took, how it ended (kept in $XDG_STATE_HOME/plotter/history), and exit",
     .command_line_only = true,
     .flag = &Options::history},
    {.name = "config",
     .argument = "FILE",
     .help = "read the settings from FILE instead of the usual settings file (see Settings below)",
     .command_line_only = true,
     .text = &Options::config},
    {.name = "no-config",
     .help = "read no settings file",
     .command_line_only = true,
     .flag = &Options::no_config},
    {.name = "help",
     .short_name = 'h',
     .help = "show this help and exit",
     .command_line_only = true,
     .flag = &Options::help},
    {.name = "version",
     .short_name = 'V',
     .help = "show the version and exit",
     .command_line_only = true,
     .flag = &Options::version},
};
constexpr std::span<const OptionEntry> table{option_table};

// Options of which a run takes one or the other, never both.
constexpr std::pair<const char*, const char*> exclusive_options[] = {
    {"serial", "simulate"},
    {"journal", "no-journal"},
    {"resume", "no-journal"},
    {"config", "no-config"},
};

// The option that `name` cannot go with, or nullptr.
const char* excluded_by(const std::string& name) {
    // Both sides of a pair are tried, so 'serial' yields 'simulate' and 'simulate' yields
    // 'serial'.
    for (const auto& [first, second] : exclusive_options) {
        if (name == first) return second;
        if (name == second) return first;
    }
    return nullptr;
}

// Reports the first pair of which both sides were given, in the order of exclusive_options.
// read_options also calls it alone, before a settings file is opened.
std::string exclusion(const cli::Seen& seen) {
    for (const auto& [first, second] : exclusive_options)
        if (cli::given(seen, first) && cli::given(seen, second))
            return std::string("--") + first + " and --" + second + " exclude each other";
    return {};
}

// Options that only make sense together, checked once all are read.
std::string check_combinations(const cli::Seen& seen) {
    // A conflict is reported ahead of an unmet need, so one message at a time reaches the user.
    if (std::string error = exclusion(seen); !error.empty()) return error;
    return cli::unmet_need(table, seen);
}

// These options print something and end the run. Callers skip the checks between options for them,
// and read_options returns before it opens the settings file, so --help still works when that file
// has a bad line.
bool is_action(const Options& o) { return o.help || o.version || o.list_ports || o.history; }

// The drive letter that a "drive = L=DIR" line maps, or 0.
char drive_letter(const std::string& value) {
    // The value is still raw here, as this runs before add_drive has checked it. The 0 equals no
    // stored letter, so a malformed line is kept and add_drive then refuses it with a proper
    // message.
    if (value.size() < 2 || value[1] != '=') return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
}

// Searches by long name only. The pointer leads into the static table and stays valid; nullptr
// means that there is no such option, which callers must test before they use it.
const OptionEntry* entry_named(const std::string& name) {
    for (const OptionEntry& entry : table)
        if (name == entry.name) return &entry;
    return nullptr;
}

// The command line wins: an option given there replaces the file's, and
// so does one that excludes it (--simulate the file's serial device);
// --drive replaces the file's mapping of the same letter only. What is no
// setting at all is left for the reading to refuse.
bool replaced(const Setting& s, const Options& command_line, const cli::Seen& given) {
    const OptionEntry* entry = entry_named(s.name);
    if (!entry || entry->command_line_only) return false;
    if (s.name == "drive") {
        // With D=one and E=two in the file and --drive d=three on the command line, the D line is
        // dropped and the E line stays.
        const char letter = drive_letter(s.value);
        return std::any_of(command_line.drives.begin(), command_line.drives.end(),
                           [&](const DriveMapping& d) { return d.letter == letter; });
    }
    const char* other = excluded_by(s.name);
    // An option also counts as named when the command line gave its switched-off form, so a flag
    // set in the file can be turned off for one run.
    const bool named =
        cli::given(given, s.name.c_str()) || cli::given(given, cli::switched_off(s.name.c_str()));
    return named || (other && cli::given(given, other));
}

// A flag that the file sets (to be checked for its value when it is taken).
bool sets_flag(const Setting& s) {
    const OptionEntry* entry = entry_named(s.name);
    bool on = false;
    // The entry is tested before it is used, as the name may be unknown. A value that does not
    // read as a flag counts as not set here; its error comes later, from take_setting.
    return entry && !entry->argument && cli::read_flag_value(entry->name, s.value, on).empty() && on;
}

// The file's settings that the command line leaves standing. A setting
// that needs a flag the run does not have (the simulated plotter's step
// rate on a run with a real one) is kept for the runs that have it.
std::vector<Setting> standing_settings(const SettingsFile& file, const Options& command_line,
                                       const cli::Seen& given) {
    std::vector<Setting> standing;
    for (const Setting& s : file.settings)
        if (!replaced(s, command_line, given)) standing.push_back(s);
    // All flags are gathered before anything is erased, because a setting may stand above the flag
    // it needs: "step-rate = 500" followed by "simulate = true" must keep both. A flag that the
    // command line replaced is already gone, so --serial drops the file's simulate and its
    // step-rate with it.
    cli::Seen flags = given;
    for (const Setting& s : standing)
        if (sets_flag(s)) flags.push_back(s.name);
    std::erase_if(standing, [&](const Setting& s) {
        const OptionEntry* entry = entry_named(s.name);
        return entry && entry->needs && !cli::given(flags, entry->needs);
    });
    return standing;
}

// The file's settings, then the command line's options, into one set.
ParsedOptions layered(const SettingsFile& file, const std::vector<std::string>& args,
                      const ParsedOptions& command_line, const cli::Seen& given) {
    // Starts from fresh options, not from command_line.options: the arguments are parsed again
    // below, and add_drive would refuse a --drive that was already stored as given twice.
    ParsedOptions parsed;
    cli::Seen seen;
    for (const Setting& s : standing_settings(file, command_line.options, given)) {
        std::string error = cli::take_setting(table, s.name, s.value, parsed.options, seen);
        // Catches two lines of the file that exclude each other at the second one, so the message
        // can point to that line.
        if (const char* other = excluded_by(s.name); error.empty() && other && cli::given(seen, other))
            error = "'" + s.name + "' and '" + other + "' exclude each other";
        if (!error.empty()) {
            // The first bad line ends the reading and leaves the options half filled, so callers
            // must look at the error before they use them.
            parsed.error = setting_error(file, s, error);
            return parsed;
        }
    }
    // The arguments come last so that their values overwrite the file's. The same seen list runs
    // through both, which lets an option on the command line have its need met by the file.
    parsed.error = cli::parse_table(table, args, parsed.options, seen);
    if (parsed.error.empty()) parsed.error = check_combinations(seen);
    return parsed;
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    // The check for a web token comes before the parsing, so its message wins over any other error
    // in the arguments.
    if (parsed.error = web_token_on_command_line(args); !parsed.error.empty()) return parsed;
    cli::Seen seen;
    parsed.error = cli::parse_table(table, args, parsed.options, seen);
    if (parsed.error.empty() && !is_action(parsed.options)) parsed.error = check_combinations(seen);
    return parsed;
}

// The command line is read first, for --config and --no-config, and read
// again over the file's settings.
ParsedOptions read_options(const std::vector<std::string>& args, const std::string& usual_settings) {
    ParsedOptions command_line;
    if (command_line.error = web_token_on_command_line(args); !command_line.error.empty())
        return command_line;
    cli::Seen given;
    command_line.error = cli::parse_table(table, args, command_line.options, given);
    if (!command_line.error.empty() || is_action(command_line.options)) return command_line;
    // Unmet needs are not checked yet, because the file may meet them: --fast alone is fine if the
    // file says "simulate = true". parse_options, which knows no file, refuses the same arguments.
    if (command_line.error = exclusion(given); !command_line.error.empty()) return command_line;
    const Options& o = command_line.options;
    const bool named = !o.config.empty();
    // An empty path means that no file is read, be it through --no-config or an empty
    // usual_settings; layered then works on the command line alone. The reader is told whether the
    // user named the file, since the usual one may be absent.
    const std::string path = o.no_config ? std::string() : named ? o.config : usual_settings;
    const SettingsFile file = path.empty() ? SettingsFile{} : read_settings_file(path, named);
    if (!file.error.empty()) return {Options{}, file.error};
    // Comes before layered, so that no setting of a refused file is taken.
    if (std::string error = web_token_file_refusal(file); !error.empty()) return {Options{}, error};
    return layered(file, args, command_line, given);
}

std::vector<cli::OptionHelp> option_help() { return cli::option_help(table); }

}  // namespace host
