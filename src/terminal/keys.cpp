#include "terminal/keys.h"

#include <curses.h>

#include <cctype>

#include "pc/cp866.h"

namespace host {

namespace {

// A key the PC delivers as one byte, or as 0 and a scan code (`extended`).
// `curses_code` is what ncurses reports for it, 0 when it arrives as a plain
// character. The name is held in the table itself, which so needs no
// pointer to be set up when the program loads.
struct NamedKey {
    char name[10];
    int curses_code;
    std::uint8_t byte;
    bool extended;
};

constexpr NamedKey named_keys[] = {
    {"up", KEY_UP, 72, true},
    {"down", KEY_DOWN, 80, true},
    {"left", KEY_LEFT, 75, true},
    {"right", KEY_RIGHT, 77, true},
    {"home", KEY_HOME, 71, true},
    {"end", KEY_END, 79, true},
    {"pgup", KEY_PPAGE, 73, true},
    {"pgdn", KEY_NPAGE, 81, true},
    {"ins", KEY_IC, 82, true},
    {"del", KEY_DC, 83, true},
    {"f1", KEY_F(1), 59, true},
    {"f2", KEY_F(2), 60, true},
    {"f3", KEY_F(3), 61, true},
    {"f4", KEY_F(4), 62, true},
    {"f5", KEY_F(5), 63, true},
    {"f6", KEY_F(6), 64, true},
    {"f7", KEY_F(7), 65, true},
    {"f8", KEY_F(8), 66, true},
    {"f9", KEY_F(9), 67, true},
    {"f10", KEY_F(10), 68, true},
    {"enter", KEY_ENTER, 13, false},
    {"esc", 0, 27, false},
    {"tab", 0, 9, false},
    {"backspace", KEY_BACKSPACE, 8, false},
    // The list separator and a blank cannot stand for themselves.
    {"comma", 0, ',', false},
    {"space", 0, ' ', false},
};

KeyBytes bytes_of(const NamedKey& key) {
    if (key.extended) return {0, key.byte};
    return {key.byte};
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// One character of the list (UTF-8) as its CP866 byte, or -1.
int single_character(std::string_view item) {
    std::size_t i = 0;
    const char32_t cp = pc::cp866_detail::decode_utf8(item.data(), item.size(), i);
    if (i != item.size() || cp == 0xFFFD) return -1;
    return pc::unicode_to_cp866(cp);
}

bool parse_key(std::string_view item, KeyBytes& out, std::string& error) {
    if (item.empty()) {
        error = "--keys: empty entry in the list";
        return false;
    }
    for (const NamedKey& key : named_keys) {
        if (!same_name(item, key.name)) continue;
        KeyBytes bytes = bytes_of(key);
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    }
    const int byte = single_character(item);
    if (byte <= 0) {
        error = "--keys: unknown key '" + std::string(item) + "' (use " + key_names() + " or one character)";
        return false;
    }
    out.push_back(static_cast<std::uint8_t>(byte));
    return true;
}

// "space@120": Space once 120 frames have gone out. Only the keys the host
// takes during a command can be timed.
bool parse_timed_key(std::string_view item, std::size_t at, std::vector<TimedKey>& timed,
                     std::string& error) {
    const std::string_view name = item.substr(0, at);
    const std::string_view count = item.substr(at + 1);
    const std::uint8_t byte = same_name(name, "space") ? hold_continue_key
                              : same_name(name, "esc") ? hold_end_key
                                                       : std::uint8_t{0};
    TimedKey key{0, byte};
    bool digits = !count.empty() && count.size() <= 18;
    for (char c : count) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (key.key == 0 || !digits) {
        error = "--keys: bad timed key '" + std::string(item) + "' (use space@FRAMES or esc@FRAMES)";
        return false;
    }
    for (char c : count) key.frames = key.frames * 10 + static_cast<std::uint64_t>(c - '0');
    timed.push_back(key);
    return true;
}

}  // namespace

bool parse_key_list(std::string_view list, KeyBytes& out, std::string& error) {
    return parse_key_list(list, out, nullptr, error);
}

bool parse_key_list(std::string_view list, KeyBytes& out, std::vector<TimedKey>* timed, std::string& error) {
    out.clear();
    if (timed) timed->clear();
    if (list.empty()) return true;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view item = list.substr(start, comma - start);
        const std::size_t at = item.find('@');
        const bool ok = timed && at != std::string_view::npos && item.size() > 1
                            ? parse_timed_key(item, at, *timed, error)
                            : parse_key(item, out, error);
        if (!ok) return false;
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

std::string key_names() {
    std::string names;
    for (const NamedKey& key : named_keys) {
        if (!names.empty()) names += ", ";
        names += key.name;
    }
    return names;
}

KeyBytes pc_key_bytes(bool is_key_code, std::uint32_t code) {
    if (is_key_code) {
        for (const NamedKey& key : named_keys)
            if (key.curses_code != 0 && static_cast<std::uint32_t>(key.curses_code) == code)
                return bytes_of(key);
        return {};
    }
    // Terminals send LF or CR for Enter and DEL or BS for Backspace.
    if (code == '\n' || code == '\r') return {13};
    if (code == 127 || code == 8) return {8};
    // Ctrl+@ would read as the first byte of an extended key.
    if (code == 0) return {};
    if (code < 32) return {static_cast<std::uint8_t>(code)};
    const int byte = pc::unicode_to_cp866(static_cast<char32_t>(code));
    if (byte < 0) return {};
    return {static_cast<std::uint8_t>(byte)};
}

}  // namespace host
