/*
 * Builds manual page text from the same option and status descriptions the help uses. Names and
 * descriptions are escaped by roff_text before they are placed in macros, and fill_page then puts
 * finished parts into a template without escaping them again.
 */
#include "cli/roff.h"

namespace cli {

namespace {

std::string option_entry(const OptionHelp& o) {
    std::string entry = ".TP\n";
    if (o.argument.empty())
        entry += ".B " + roff_text("--" + o.name) + "\n";
    else
        entry += ".BI " + roff_text("--" + o.name) + " \" " + roff_text(o.argument) + "\"\n";
    return entry + roff_text(o.text) + "\n";
}

// "@OPTIONS@" and the like: capitals and underscores.
bool placeholder_name(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!(c >= 'A' && c <= 'Z') && c != '_') return false;
    return true;
}

}  // namespace

std::string roff_text(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool line_start = i == 0 || text[i - 1] == '\n';
        // A dot or quote at the start of a line would be read as a request; the zero-width \& in
        // front makes it plain text.
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' &&
                   ((i + 1 < text.size() && text[i + 1] == '-') || (i > 0 && text[i - 1] == '-'))) {
            // Only dashes next to another dash are escaped: in "--step-rate" the first two are,
            // the third stays a plain hyphen.
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

std::string options_roff(const std::vector<OptionHelp>& options) {
    std::string roff;
    for (const OptionHelp& o : options) roff += option_entry(o);
    return roff;
}

std::string exit_status_roff(const std::vector<ExitStatusHelp>& statuses) {
    std::string roff;
    for (const ExitStatusHelp& e : statuses)
        roff += ".TP\n.B " + roff_text(e.status) + "\n" + roff_text(e.meaning) + "\n";
    return roff;
}

std::string fill_page(const std::string& page, const std::map<std::string, std::string>& parts,
                      std::string& error) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t open; (open = page.find('@', at)) != std::string::npos;) {
        const std::size_t close = page.find('@', open + 1);
        const std::string name = close == std::string::npos ? "" : page.substr(open + 1, close - open - 1);
        if (!placeholder_name(name)) {  // an '@' of the text itself
            out += page.substr(at, open + 1 - at);
            // Only the opening '@' is passed over, since the closing one may open a real
            // placeholder: in "a@b@OPTIONS@" the name "b" fails and OPTIONS is still found.
            at = open + 1;
            continue;
        }
        const auto part = parts.find(name);
        if (part == parts.end()) {
            error = "the page names a part @" + name + "@ that there is none of";
            return {};
        }
        // The search goes on behind the placeholder in the page, so an '@' within an inserted part
        // is not looked at.
        out += page.substr(at, open - at) + part->second;
        at = close + 1;
    }
    return out + page.substr(at);
}

}  // namespace cli
