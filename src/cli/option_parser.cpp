/*
 * Holds the parts of option parsing that do not depend on the Options type. The templates in the
 * header split a word, look it up and then fetch its argument; errors come back as text, and an
 * empty string means success.
 */
#include "cli/option_parser.h"

#include <algorithm>

namespace cli {

bool given(const Seen& seen, const char* name) {
    return std::find(seen.begin(), seen.end(), name) != seen.end();
}

std::string split_option_word(const std::string& arg, OptionWord& word) {
    if (arg.empty() || arg[0] != '-' || arg == "--") return "unexpected argument '" + arg + "' (see --help)";
    if (arg.rfind("--", 0) != 0) {
        word.spelled = arg;
        // A longer word such as "-ab" keeps letter 0 and an empty name, so only its spelling is
        // left for the error.
        if (arg.size() == 2) word.letter = arg[1];
        return {};
    }
    const std::size_t eq = arg.find('=');
    word.name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    word.spelled = "--" + word.name;
    word.has_value = eq != std::string::npos;
    if (word.has_value) word.value = arg.substr(eq + 1);
    return {};
}

std::string read_argument(const std::vector<std::string>& args, std::size_t& i, const OptionWord& word,
                          const char* name, const char* argument, std::string& value) {
    if (word.has_value) {
        value = word.value;
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        // Only a leading "--" stops this, so "-5" can be an argument.
        value = args[++i];
    }
    // Also refuses "--name=", whose value is present but empty.
    if (value.empty()) return std::string("option '--") + name + "' needs an argument (" + argument + ")";
    return {};
}

std::string read_flag_value(const char* name, const std::string& value, bool& on) {
    for (const char* yes : {"true", "yes", "on", "1"})
        if (value == yes) {
            on = true;
            return {};
        }
    for (const char* no : {"false", "no", "off", "0"})
        if (value == no) {
            on = false;
            return {};
        }
    return std::string("'") + name + "' is a flag: expected true or false, got '" + value + "'";
}

}  // namespace cli
