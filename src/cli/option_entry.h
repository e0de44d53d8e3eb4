// One entry of a program's option table: what the parser, the help text and
// the manual page know of an option, and how it sets the program's Options.
#pragma once

#include <string>

namespace cli {

// An option sets a flag, stores its argument in a text field, or hands the
// argument to `parse`, which returns a one-line reason when it is bad.
template <class Options>
struct OptionEntry {
    const char* name = nullptr;      // without the leading "--"
    char short_name = 0;             // a one-letter spelling ("-h"), accepted but not listed
    const char* argument = nullptr;  // what the help calls its argument; nullptr for a flag
    const char* help = nullptr;
    std::string (*default_of)() = nullptr;  // the default the help shows, if any
    bool repeatable = false;
    const char* needs = nullptr;     // the flag without which this option means nothing, if any
    bool command_line_only = false;  // an action, not a setting: refused in a settings file
    bool Options::*flag = nullptr;
    std::string Options::*text = nullptr;
    std::string (*parse)(Options&, const std::string& argument) = nullptr;
};

}  // namespace cli
