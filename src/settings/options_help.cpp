// The help of the host's command line: the --help text around the option
// table, the exit statuses it and the manual page describe, the version.
#include <ostream>

#include "cli/help_text.h"
#include "settings/options.h"
#include "terminal/keys.h"

namespace host {

// The option list, the key names and the exit statuses are generated; the paragraphs between them
// are fixed text with their own line breaks. Those paragraphs name options such as --on-reconnect
// and --resume literally, so a renamed option or a changed behaviour must be carried over here by
// hand. The stream's state is not checked: a caller that has to report a failed write must test it
// afterwards.
void print_help(std::ostream& out, const std::string& usual_settings) {
    out << "Usage: plotter [OPTION]...\n"
           "Operator console of the PCB pen plotter. It drives the plotter on a serial\n"
           "line, or a simulated one that draws what the plotter would draw.\n\n";
    cli::print_options(out, option_help());
    out << "\nA serial device that goes away (a USB adapter pulled) holds the running command\n"
           "at once: no byte is lost and no time-out runs. The program says which frame\n"
           "was in flight and whether it had left whole or was cut off, opens the same\n"
           "path again when it is back (a /dev/serial/by-id/ link may lead to a new\n"
           "device), and says what Space will do: send the frame that was cut off again\n"
           "from its first byte, or take the lost answer to a frame that had left whole\n"
           "as received. Esc ends the command (or, at the start and exit frames, the run).\n"
           "See --on-reconnect and --give-up-after.\n";
    out << "\nA board job keeps a journal as it goes. If the program ends in the middle of\n"
           "it, the next start on the same device offers the job before the menu: Space\n"
           "resumes it where the plotter stands, O from the job's origin (for a plotter\n"
           "switched off since: bring the pen to where the job started), Esc starts as\n"
           "usual. See --resume.\n";
    out << "\nSettings:\n"
           "  Before the command line, the long options are read from a settings file,\n"
           "  one a line as  name = value  ('#' starts a comment; a flag takes true or\n"
           "  false): $XDG_CONFIG_HOME/plotter/plotter.conf, or without XDG_CONFIG_HOME\n"
           "  ~/.config/plotter/plotter.conf. The command line wins; --config FILE reads\n"
           "  another file, --no-config none. A bad line is refused with the file's name\n"
           "  and the line's number. --list-ports prints lines to paste into it.\n";
    // The default argument is empty, and then this line is left out.
    if (!usual_settings.empty()) out << "  Here: " << usual_settings << '\n';
    out << "\nThe menu:\n  ";
    cli::print_wrapped(out,
                       "its entries are in Russian; the manual page (man plotter, section MENU) and the "
                       "README give each in English.",
                       2, 2);
    out << "\nKey names for --keys: ";
    // The 22 matches the width of the label just written, "Key names for --keys: ", as the 2 in
    // the other calls matches the two spaces written before them. Change it along with the label.
    cli::print_wrapped(out, key_names() + ".", 2, 22);
    out << "\nWhile a command runs:\n  ";
    cli::print_wrapped(out,
                       "Space pauses it at its next frame (the pen raised if it was down) and continues it; "
                       "Esc, while paused, ends it back to the menu. Other keys wait for the menu, except "
                       "during the plot job (test), which drops them.",
                       2, 2);
    out << "\nExit status:\n";
    cli::print_exit_statuses(out, exit_status_help());
}

// The statuses come from the constants in options.h, so the numbers in the first column follow
// them. The descriptions also hold digits as plain text, such as "as for 0, 3 or 5", which do not
// follow and need a change by hand. The rows are listed in the order of this list.
std::vector<cli::ExitStatusHelp> exit_status_help() {
    // Used for the label and again inside the description, so both show the same base. With 128
    // the row reads "128+N", and a run ended by SIGINT exits with 130, by SIGTERM with 143 and by
    // SIGHUP with 129, as shells report a death by signal.
    const std::string signal_base = std::to_string(exit_signal_base);
    return {
        {std::to_string(exit_success),
         "after the menu's exit command, and after --help, --version and "
         "--list-ports"},
        {std::to_string(exit_failure),
         "an internal error ended the run (the plotter was sent the stop frame)"},
        {std::to_string(exit_usage),
         "a bad option or line of the settings file, or a serial device, terminal or file that cannot "
         "be used"},
        {std::to_string(exit_keys_ran_out),
         "--headless ran out of keys, or gave up waiting for a serial device that went away "
         "(--give-up-after)"},
        {std::to_string(exit_output_failed),
         "the run ended (as for 0, 3 or 5), but an output could not be written whole: the trace, the "
         "screen file, the drawing, a log file, or the standard output of --help, --version or "
         "--list-ports; the message names it"},
        {std::to_string(exit_board_unread),
         "the run ended (as for 0 or 3), but a board job could not open its board file; the message "
         "names it, as a DOS path and the host file it maps to"},
        {signal_base + "+N", "ended by signal N (" + signal_base +
                                 "+2 for SIGINT, +15 for SIGTERM, +1 for SIGHUP); the plotter was sent "
                                 "the stop frame"},
    };
}

// One line, the program's name and the version with a space between. As with the help, a failed
// write shows only in the state of the stream.
void print_version(std::ostream& out) { out << "plotter " << PLOTTER_VERSION << '\n'; }

}  // namespace host
