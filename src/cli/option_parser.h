// The parser of an option table: "--name", "--name VALUE", "--name=VALUE"
// and the one-letter spellings the table gives, each bad command line
// refused with a one-line reason.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/option_entry.h"

namespace cli {

// The names of the options read so far, to refuse a second one and to
// check what an option needs.
using Seen = std::vector<std::string>;
bool given(const Seen& seen, const std::string& name);

// A word of the command line that names an option, with the argument
// written into it after '=', if any.
struct OptionWord {
    std::string spelled;  // "--name" or "-h"
    std::string name;     // the long name without "--"; empty for a short spelling
    char letter = 0;      // the letter of a short spelling
    bool has_value = false;
    std::string value;
};

// Splits `arg` into `word`; the reason when it is no option word at all.
std::string split_option_word(const std::string& arg, OptionWord& word);

// The argument of the option `name` (which calls it `argument`): the value
// in the word, or else the next word unless that is an option (advancing
// i); the reason when there is none.
std::string read_argument(const std::vector<std::string>& args, std::size_t& i, const OptionWord& word,
                          const char* name, const char* argument, std::string& value);

template <class Options>
const OptionEntry<Options>* find_entry(std::span<const OptionEntry<Options>> table, const OptionWord& word) {
    for (const OptionEntry<Options>& entry : table) {
        const bool by_name = word.letter == 0 && word.name == entry.name;
        const bool by_letter = word.letter != 0 && word.letter == entry.short_name;
        if (by_name || by_letter) return &entry;
    }
    return nullptr;
}

// Stores the option's argument (empty for a flag); a reason when it is bad.
template <class Options>
std::string apply(const OptionEntry<Options>& entry, Options& o, const std::string& argument) {
    if (entry.flag) o.*entry.flag = true;
    if (entry.text) o.*entry.text = argument;
    return entry.parse ? entry.parse(o, argument) : std::string();
}

// The name of `table` nearest to a mistyped `name`, as "; did you mean
// '--serial'?", or nothing when none is near enough to be meant.
std::string nearest_name(const std::string& name, const std::vector<std::string>& names);
template <class Options>
std::string did_you_mean(std::span<const OptionEntry<Options>> table, const std::string& name,
                         const char* dashes) {
    std::vector<std::string> names;
    for (const OptionEntry<Options>& entry : table) names.emplace_back(entry.name);
    const std::string nearest = name.empty() ? std::string() : nearest_name(name, names);
    return nearest.empty() ? std::string() : std::string("; did you mean '") + dashes + nearest + "'?";
}

// What `seen` holds for a flag given as off ("--fast=false"): not the flag
// itself, so that nothing it needs or excludes counts it, but enough to
// refuse it twice and to replace the settings file's line.
inline std::string switched_off(const char* name) { return std::string("!") + name; }

// A flag's value in a settings file or after '=': true, yes, on or 1 sets
// it, false, no, off or 0 leaves it unset, in any case; the reason when it
// is none of them.
std::string read_flag_value(const char* name, const std::string& value, bool& on);

// A flag on the command line: "--fast", or "--fast=VALUE" with a flag's value.
template <class Options>
std::string take_flag(const OptionEntry<Options>& entry, const OptionWord& word, Options& o, Seen& seen) {
    bool on = true;
    if (word.has_value)
        if (std::string error = read_flag_value(entry.name, word.value, on); !error.empty()) return error;
    seen.push_back(on ? std::string(entry.name) : switched_off(entry.name));
    if (!on) {
        o.*entry.flag = false;
        return {};
    }
    return apply(entry, o, {});
}

// Takes the option at args[i] (and its argument, advancing i) into `o`.
template <class Options>
std::string take_option(std::span<const OptionEntry<Options>> table, const std::vector<std::string>& args,
                        std::size_t& i, Options& o, Seen& seen) {
    OptionWord word;
    if (std::string error = split_option_word(args[i], word); !error.empty()) return error;
    const OptionEntry<Options>* entry = find_entry(table, word);
    if (!entry)
        return "unknown option '" + word.spelled + "'" + did_you_mean(table, word.name, "--") +
               " (see --help)";
    const std::string option = std::string("'--") + entry->name + "'";
    if ((given(seen, entry->name) || given(seen, switched_off(entry->name))) && !entry->repeatable)
        return "option " + option + " given twice";
    if (!entry->argument) return take_flag(*entry, word, o, seen);
    seen.push_back(entry->name);
    std::string value;
    if (std::string error = read_argument(args, i, word, entry->name, entry->argument, value); !error.empty())
        return error;
    return apply(*entry, o, value);
}

// Takes the line `name = value` of a settings file into `o` as the option
// --name VALUE would be taken (a flag by its value); the reason when it is
// bad. An action such as --help is no setting.
template <class Options>
std::string take_setting(std::span<const OptionEntry<Options>> table, const std::string& name,
                         const std::string& value, Options& o, Seen& seen) {
    OptionWord word;
    word.name = name;
    const OptionEntry<Options>* entry = find_entry(table, word);
    if (!entry)
        return "unknown setting '" + name + "'" + did_you_mean(table, name, "") +
               " (the settings are the long options, see --help)";
    if (entry->command_line_only) return "'" + name + "' is not a setting: it is given on the command line";
    if (given(seen, entry->name) && !entry->repeatable) return "'" + name + "' given twice";
    if (!entry->argument) {
        bool on = false;
        if (std::string error = read_flag_value(entry->name, value, on); !error.empty() || !on) return error;
        seen.push_back(entry->name);
        return apply(*entry, o, {});
    }
    if (value.empty()) return "'" + name + "' needs a value (" + entry->argument + ")";
    seen.push_back(entry->name);
    return apply(*entry, o, value);
}

// Reads every word of `args` (without argv[0]) into `o`; the reason for the
// first bad one, or empty.
template <class Options>
std::string parse_table(std::span<const OptionEntry<Options>> table, const std::vector<std::string>& args,
                        Options& o, Seen& seen) {
    for (std::size_t i = 0; i < args.size(); ++i)
        if (std::string error = take_option(table, args, i, o, seen); !error.empty()) return error;
    return {};
}

// "--svg needs --simulate": the first option of `table` given without the
// flag it needs.
template <class Options>
std::string unmet_need(std::span<const OptionEntry<Options>> table, const Seen& seen) {
    for (const OptionEntry<Options>& entry : table)
        if (entry.needs && given(seen, entry.name) && !given(seen, entry.needs))
            return std::string("--") + entry.name + " needs --" + entry.needs;
    return {};
}

}  // namespace cli
