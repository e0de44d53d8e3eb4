// The --screen file: 25 rows of 80 characters in UTF-8, an empty line, then
// 25 rows of 80 attributes in upper-case hex.
#include <gtest/gtest.h>

#include <vector>

#include "lines_of.h"
#include "outputs/screen_dump.h"
#include "pc/cp866.h"

namespace {

using pc::operator""_cp866;

TEST(ScreenDump, CharactersThenAttributes) {
    pc::TextScreen screen;
    screen.set_background(1);
    screen.set_text_colour(14 | 0x80);
    screen.clear();
    screen.move_cursor(1, 1);
    for (const char* p = "Выход"_cp866; *p; ++p) screen.put_coloured(static_cast<std::uint8_t>(*p));
    screen.video()[(24 * 80 + 79) * 2] = 201;  // ╔ in the bottom-right cell
    screen.video()[(24 * 80 + 79) * 2 + 1] = 0x4F;
    screen.video()[2 * 80 * 2] = 0;  // a zero byte shows as a blank

    const std::string dump = host::screen_dump(screen);
    const std::vector<std::string> lines = test::lines_of(dump);
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(dump.back(), '\n');
    EXPECT_EQ(lines[0], "Выход" + std::string(75, ' '));
    EXPECT_EQ(lines[2], std::string(80, ' '));
    EXPECT_EQ(lines[24], std::string(79, ' ') + "╔");
    EXPECT_EQ(lines[25], "");
    std::string attributes;
    for (int i = 0; i < 80; ++i) attributes += "9E";
    EXPECT_EQ(lines[26], attributes);
    EXPECT_EQ(lines[50], attributes.substr(0, 158) + "4F");
}

}  // namespace
