// The --help text of an option table: each option with its argument, its
// default and what it needs, in lines that fit 79 columns.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "cli/option_entry.h"

namespace cli {

// One option as the help and the manual page describe it.
struct OptionHelp {
    std::string name;      // without the leading "--"
    std::string argument;  // empty for a flag
    std::string text;      // with its default and its needs, if any
};

// One exit status and when the program ends with it.
struct ExitStatusHelp {
    std::string status;  // "0", "128+N"
    std::string meaning;
};

// "text (default X; with --flag)".
std::string described(const char* help, std::string (*default_of)(), const char* needs);

template <class Options>
std::vector<OptionHelp> option_help(std::span<const OptionEntry<Options>> table) {
    std::vector<OptionHelp> help;
    for (const OptionEntry<Options>& entry : table)
        help.push_back({entry.name, entry.argument ? entry.argument : "",
                        described(entry.help, entry.default_of, entry.needs)});
    return help;
}

// A number as a default shows it: 0, 250.5.
std::string number_text(double value);

// Writes `text` in lines that end before the help's right margin, every line
// but the first indented by `indent` (the first goes on at `column`).
void print_wrapped(std::ostream& out, const std::string& text, std::size_t indent, std::size_t column);

// "  --name ARG  text", the texts in one column two blanks after the widest.
void print_options(std::ostream& out, const std::vector<OptionHelp>& options);

// "  0       meaning", the meanings in one column.
void print_exit_statuses(std::ostream& out, const std::vector<ExitStatusHelp>& statuses);

}  // namespace cli
