// Key names of --keys, and the PC bytes that the terminal's keys become.
#include <gtest/gtest.h>

#include <curses.h>

#include "terminal/keys.h"

namespace {

using host::KeyBytes;

// A list as it would follow --keys, and the bytes it must yield, in the order of its entries.
struct ListCase {
    const char* list;
    KeyBytes bytes;
};

// Key names match in either case, but a single character keeps its own: "Enter" gives 13, while
// "H" stays 'H'. Arrow, function and editing keys take two bytes, a 0 and then the key's number,
// so "up,down" becomes 0, 72, 0, 80. An empty list is valid and gives no bytes.
TEST(KeyList, NamesAndCharactersBecomeKeyboardBytes) {
    const ListCase cases[] = {
        {"", {}},
        {"up,down,left,right", {0, 72, 0, 80, 0, 75, 0, 77}},
        {"enter,esc", {13, 27}},
        {"Enter,ESC", {13, 27}},
        {"comma,space", {',', ' '}},
        {"x,H,5", {'x', 'H', '5'}},
        {"f1,f10,home,end,pgup,pgdn,ins,del", {0, 59, 0, 68, 0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
        {"tab,backspace", {9, 8}},
        // One Cyrillic letter is one CP866 byte.
        {"ы,Я", {0xEB, 0x9F}},
    };
    for (const ListCase& c : cases) {
        // Fresh for each case, so keys from one list can't reach the next comparison.
        KeyBytes out;
        std::string error;
        EXPECT_TRUE(host::parse_key_list(c.list, out, error)) << c.list << ": " << error;
        EXPECT_EQ(out, c.bytes) << c.list;
    }
}

// An empty list passes, but an empty entry beside a comma fails, which is why a comma has to be
// given by name. "upp" shows that a name must match whole, and '€' that a single character must
// also exist in code page 866.
TEST(KeyList, BadEntriesAreNamed) {
    // The expected text takes the names from key_names(), so a new key name needs no change here.
    const std::pair<const char*, std::string> cases[] = {
        {"down,,enter", "--keys: empty entry in the list"},
        {"enter,", "--keys: empty entry in the list"},
        {",", "--keys: empty entry in the list"},
        {"upp", "--keys: unknown key 'upp' (use " + host::key_names() + " or one character)"},
        {"ab", "--keys: unknown key 'ab' (use " + host::key_names() + " or one character)"},
        {"€", "--keys: unknown key '€' (use " + host::key_names() + " or one character)"},
    };
    for (const auto& [list, message] : cases) {
        KeyBytes out;
        std::string error;
        EXPECT_FALSE(host::parse_key_list(list, out, error)) << list;
        EXPECT_EQ(error, message);
    }
}

// Space and Esc with a frame count are pressed during a command, not at the
// menu: they come apart from the menu's keys, in the order given.
TEST(KeyList, TimedKeysComeApartFromTheMenusKeys) {
    const struct {
        const char* list;
        KeyBytes bytes;
        // Frame count first, then the key's byte. Repeats stay, and the order is that of the list,
        // not of the counts: 7 comes before 0.
        std::vector<std::pair<std::uint64_t, std::uint8_t>> timed;
    } cases[] = {
        {"enter,space@30,space@30,down", {13, 0, 80}, {{30, ' '}, {30, ' '}}},
        {"ESC@7,Space@0", {}, {{7, 27}, {0, ' '}}},
        {"@,space", {'@', ' '}, {}},
    };
    for (const auto& c : cases) {
        KeyBytes out;
        std::vector<host::TimedKey> timed;
        std::string error;
        EXPECT_TRUE(host::parse_key_list(c.list, out, &timed, error)) << c.list << ": " << error;
        EXPECT_EQ(out, c.bytes) << c.list;
        // Copied into pairs, which EXPECT_EQ can compare directly with the expected ones.
        std::vector<std::pair<std::uint64_t, std::uint8_t>> got;
        for (const host::TimedKey& k : timed) got.emplace_back(k.frames, k.key);
        EXPECT_EQ(got, c.timed) << c.list;
    }
    // Only space and esc take a count, and it must be plain digits. The last number would fit in
    // 64 bits, so the parser's own limit is lower.
    for (const char* bad : {"enter@3", "space@", "space@x", "esc@-1", "space@1234567890123456789"}) {
        KeyBytes out;
        std::vector<host::TimedKey> timed;
        std::string error;
        EXPECT_FALSE(host::parse_key_list(bad, out, &timed, error)) << bad;
        EXPECT_EQ(error, "--keys: bad timed key '" + std::string(bad) + "' (use space@FRAMES or esc@FRAMES)");
    }
    // Without a place for timed keys, they are no keys at all.
    KeyBytes out;
    std::string error;
    EXPECT_FALSE(host::parse_key_list("space@3", out, error));
}

struct TerminalKey {
    // Tells a curses KEY_ constant from a character, since both arrive as plain numbers in the
    // same field.
    bool is_key_code;
    std::uint32_t code;
    KeyBytes bytes;
};

// Several inputs share one result: '\r', '\n' and KEY_ENTER all give 13, and 127, 8 and
// KEY_BACKSPACE give 8. A key without a PC counterpart gives no bytes.
TEST(TerminalKeys, BecomePcKeyboardBytes) {
    const TerminalKey cases[] = {
        {true, KEY_UP, {0, 72}},
        {true, KEY_DOWN, {0, 80}},
        {true, KEY_LEFT, {0, 75}},
        {true, KEY_RIGHT, {0, 77}},
        {true, KEY_HOME, {0, 71}},
        {true, KEY_END, {0, 79}},
        {true, KEY_PPAGE, {0, 73}},
        {true, KEY_NPAGE, {0, 81}},
        {true, KEY_IC, {0, 82}},
        {true, KEY_DC, {0, 83}},
        {true, KEY_F(1), {0, 59}},
        {true, KEY_F(10), {0, 68}},
        {true, KEY_ENTER, {13}},
        {true, KEY_BACKSPACE, {8}},
        {false, '\r', {13}},
        {false, '\n', {13}},
        {false, 27, {27}},
        {false, 127, {8}},
        {false, 8, {8}},
        {false, '\t', {9}},
        {false, 'a', {'a'}},
        {false, 'H', {'H'}},
        {false, U'Ж', {0x86}},
        {false, U'ё', {0xF1}},
        {false, U'░', {0xB0}},
        {false, 3, {3}},
        // No such key on the PC, or no such character in code page 866.
        {true, KEY_F(11), {}},
        {true, KEY_MOUSE, {}},
        {false, U'€', {}},
        {false, U'ä', {}},
        {false, 0, {}},
    };
    for (const TerminalKey& k : cases)
        EXPECT_EQ(host::pc_key_bytes(k.is_key_code, k.code), k.bytes) << k.is_key_code << " " << k.code;
}

}  // namespace
