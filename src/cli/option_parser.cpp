/*
 * Splits command-line words into option names and values, reads flag values, and finds the closest
 * name for a mistyped option. The table templates in the header call these functions in turn: a
 * word is split, its entry looked up, then its argument read. Errors come back as text, and an
 * empty string means success.
 */
#include "cli/option_parser.h"

#include <algorithm>
#include <cctype>

namespace cli {

bool given(const Seen& seen, const std::string& name) {
    return std::find(seen.begin(), seen.end(), name) != seen.end();
}

std::string split_option_word(const std::string& arg, OptionWord& word) {
    if (arg.empty() || arg[0] != '-' || arg == "--") return "unexpected argument '" + arg + "' (see --help)";
    if (arg.rfind("--", 0) != 0) {
        word.spelled = arg;
        // A lone "-" or a longer word such as "-ab" leaves both letter and name empty, so the
        // lookup finds no named entry.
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
        // Advancing i here keeps parse_table from reading the value as an option. Only "--" stops
        // it, so "-5" is taken as a value.
        value = args[++i];
    }
    // "--name=" ends here too, without trying the next word. The caller must pass `value` in
    // empty.
    if (value.empty()) return std::string("option '--") + name + "' needs an argument (" + argument + ")";
    return {};
}

std::string read_flag_value(const char* name, const std::string& value, bool& on) {
    std::string lower = value;
    // std::tolower is undefined for negative char values, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* yes : {"true", "yes", "on", "1"})
        if (lower == yes) {
            on = true;
            return {};
        }
    for (const char* no : {"false", "no", "off", "0"})
        if (lower == no) {
            on = false;
            return {};
        }
    return std::string("'") + name + "' is a flag: expected true or false (or yes/no, on/off, 1/0), got '" +
           value + "'";
}

namespace {

// The edits (a letter added, dropped, changed, or two swapped) from a to b.
std::size_t edits(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j of b.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, change});
            // A swap costs one edit instead of two changes: "fsat" to "fast" is 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

// Near enough: two edits at most, and fewer than a third of the name's
// letters, so that a short word is not taken for every short option; a
// name the word begins (--sim for --simulate) is near too.
std::string nearest_name(const std::string& name, const std::vector<std::string>& names) {
    std::string best;
    std::size_t best_edits = 0;
    for (const std::string& candidate : names) {
        const std::size_t n = candidate.rfind(name, 0) == 0 && name.size() >= 3 ? 1 : edits(name, candidate);
        // Two edits need a longer name of at least six letters; one needs three.
        if (n > 2 || n * 3 > std::max(name.size(), candidate.size())) continue;
        // On a tie the earlier candidate stays.
        if (best.empty() || n < best_edits) {
            best = candidate;
            best_edits = n;
        }
    }
    return best;
}

}  // namespace cli
