/*
 * Lays out help text in two columns, names on the left and wrapped descriptions on the right. The
 * printing functions write the left part and pad it themselves, then hand the description to
 * print_wrapped, telling it the column already reached.
 */
#include "cli/help_text.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace cli {

namespace {

// Columns of the help text, and where the meanings of the exit statuses start.
constexpr std::size_t help_width = 79;
// Two blanks and the status must fit in this width, because the padding is an unsigned
// subtraction; "128+N" takes 7 and leaves 3 blanks.
constexpr std::size_t exit_status_indent = 10;

}  // namespace

std::string described(const char* help, std::string (*default_of)(), const char* needs) {
    std::string text = help;
    std::string notes;
    if (default_of) notes = "default " + default_of();
    if (needs) notes += std::string(notes.empty() ? "" : "; ") + "with --" + needs;
    return notes.empty() ? text : text + " (" + notes + ")";
}

std::string number_text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

void print_wrapped(std::ostream& out, const std::string& text, std::size_t indent, std::size_t column) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t room = help_width > column ? help_width - column : 1;
        std::size_t end = text.size();
        if (end - start > room) {
            // The search includes the position just past the room, so a line may fill it exactly.
            end = text.rfind(' ', start + room);
            // A word wider than the room is not split; its line runs on to the next blank or the
            // end.
            if (end == std::string::npos || end <= start) end = text.find(' ', start + room);
            if (end == std::string::npos) end = text.size();
        }
        out << text.substr(start, end - start) << '\n';
        start = end + 1;
        if (start < text.size()) out << std::string(indent, ' ');
        column = indent;
    }
}

void print_options(std::ostream& out, const std::vector<OptionHelp>& options) {
    std::size_t width = 0;
    for (const OptionHelp& o : options)
        width = std::max(width, o.name.size() + (o.argument.empty() ? 0 : o.argument.size() + 1));
    // Four characters for the blanks and dashes in front, two for the gap: "svg" with "FILE" gives
    // width 8 and indent 14.
    const std::size_t indent = width + 6;
    for (const OptionHelp& o : options) {
        std::string left = "  --" + o.name;
        if (!o.argument.empty()) left += " " + o.argument;
        out << left << std::string(indent - left.size(), ' ');
        print_wrapped(out, o.text, indent, indent);
    }
}

void print_exit_statuses(std::ostream& out, const std::vector<ExitStatusHelp>& statuses) {
    for (const ExitStatusHelp& e : statuses) {
        const std::string left = "  " + e.status;
        out << left << std::string(exit_status_indent - left.size(), ' ');
        print_wrapped(out, e.meaning, exit_status_indent, exit_status_indent);
    }
}

}  // namespace cli
