/*
 * Tries TERM's terminfo entry first and then the locale, and the first test that fails sets the
 * error and ends the check.
 */
#include "terminal/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "pc/cp866.h"

namespace host {

// The hyphen keeps other names out: "linux-16color" matches, "linux16" does not.
bool is_linux_console(std::string_view term) { return term == "linux" || term.starts_with("linux-"); }

// The description is looked up and freed again here, so that a terminal
// refused leaves nothing of curses behind.
bool terminal_describes_screen(std::string& error) {
    const char* term = std::getenv("TERM");
    const std::string name = term ? term : "";
    auto refuse = [&](const std::string& why) {
        error = (name.empty() ? std::string("the terminal") : "terminal '" + name + "'") +
                " cannot show the screen: " + why +
                "; it needs cursor addressing and line-drawing characters (or use --headless)";
        return false;
    };
    if (name.empty()) return refuse("TERM is not set");
    int status = 0;
    // With a status pointer given, setupterm() returns an error; with a null one it would print a
    // message and exit the process.
    if (setupterm(name.c_str(), STDOUT_FILENO, &status) != OK) return refuse("no description of it is found");
    const char* cup = tigetstr(const_cast<char*>("cup"));
    // tigetstr() gives null for a capability the terminal lacks and -1 for a name that is no
    // string capability. The answer is taken before the description that `cup` may point into is
    // freed.
    const bool addressing = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    if (!addressing) return refuse("it has no cursor addressing (cup)");
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    // wcrtomb() encodes for the process's current locale, so setlocale() must have run before
    // this; in the plain "C" locale the double line is refused.
    if (std::wcrtomb(bytes, static_cast<wchar_t>(pc::cp866_glyph(0xCD)), &state) ==
        static_cast<std::size_t>(-1))
        return refuse("the locale cannot encode line-drawing characters (a UTF-8 locale is needed)");
    return true;
}

}  // namespace host
