#include "host/man_page.h"

#include <sstream>
#include <vector>

#include "host/keys.h"
#include "host/options.h"

namespace host {

namespace {

std::string option_entry(const std::string& name, const std::string& argument, const std::string& text) {
    std::string entry = ".TP\n";
    if (argument.empty())
        entry += ".B " + roff_text("--" + name) + "\n";
    else
        entry += ".BI " + roff_text("--" + name) + " \" " + roff_text(argument) + "\"\n";
    return entry + roff_text(text) + "\n";
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t leading_blanks(const std::string& line) {
    const std::size_t at = line.find_first_not_of(' ');
    return at == std::string::npos ? line.size() : at;
}

std::string trimmed(const std::string& text) {
    const std::size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) return {};
    return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

// One entry of a usage text: "  --name ARG   text".
struct UsageEntry {
    std::string name;
    std::string argument;
    std::string text;
};

bool parse_usage_entry(const std::string& line, UsageEntry& entry) {
    if (line.rfind("  --", 0) != 0) return false;
    const std::size_t gap = line.find("  ", 4);
    const std::string left = line.substr(4, gap == std::string::npos ? std::string::npos : gap - 4);
    const std::size_t space = left.find(' ');
    entry.name = left.substr(0, space);
    entry.argument = space == std::string::npos ? "" : left.substr(space + 1);
    entry.text = gap == std::string::npos ? "" : trimmed(line.substr(gap));
    return true;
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
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' &&
                   ((i + 1 < text.size() && text[i + 1] == '-') || (i > 0 && text[i - 1] == '-'))) {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

std::string plotter_options_roff() {
    std::string roff;
    for (const OptionHelp& o : option_help()) roff += option_entry(o.name, o.argument, o.text);
    return roff;
}

std::string plotter_key_names_roff() { return roff_text(key_names()) + ".\n"; }

std::string plotter_exit_status_roff() {
    std::string roff;
    for (const ExitStatusHelp& e : exit_status_help())
        roff += ".TP\n.B " + roff_text(e.status) + "\n" + roff_text(e.meaning) + "\n";
    return roff;
}

std::string sim_options_roff(const std::string& usage) {
    std::vector<UsageEntry> entries;
    for (const std::string& line : lines_of(usage)) {
        UsageEntry entry;
        if (parse_usage_entry(line, entry)) {
            entries.push_back(entry);
        } else if (!entries.empty() && leading_blanks(line) > 4 && !trimmed(line).empty()) {
            entries.back().text.append(" ").append(trimmed(line));
        } else if (!entries.empty() && trimmed(line).empty()) {
            break;  // the list ends at the first blank line after it
        }
    }
    std::string roff;
    for (const UsageEntry& e : entries) roff += option_entry(e.name, e.argument, e.text);
    return roff;
}

std::string sim_exit_status_roff(const std::string& usage) {
    const std::string mark = "Exit status:";
    const std::size_t at = usage.find(mark);
    if (at == std::string::npos) return {};
    std::string paragraph;
    for (const std::string& line : lines_of(usage.substr(at + mark.size()))) {
        if (trimmed(line).empty()) break;
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += trimmed(line);
    }
    return roff_text(paragraph) + "\n";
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
            at = open + 1;
            continue;
        }
        const auto part = parts.find(name);
        if (part == parts.end()) {
            error = "the page names a part @" + name + "@ that there is none of";
            return {};
        }
        out += page.substr(at, open - at) + part->second;
        at = close + 1;
    }
    return out + page.substr(at);
}

}  // namespace host
