#include "pc/cp866.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace pc;

namespace {

// Code page 866 as it is defined, stated here apart from the program's
// table: the Cyrillic capitals and small letters in two runs, the shades
// and box drawing of every PC code page, and the row of extra letters and
// signs at the end.
constexpr std::u32string_view box_drawing = U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀";
constexpr std::u32string_view last_row = U"ЁёЄєЇїЎў°∙·√№¤■\u00A0";
static_assert(box_drawing.size() == 0xE0 - 0xB0 && last_row.size() == 0x100 - 0xF0);

char32_t code_page_866(int byte) {
    if (byte < 0x80) return static_cast<char32_t>(byte);
    if (byte < 0xB0) return U'А' + static_cast<char32_t>(byte - 0x80);  // А..Я а..п
    if (byte < 0xE0) return box_drawing[byte - 0xB0];
    if (byte < 0xF0) return U'р' + static_cast<char32_t>(byte - 0xE0);  // р..я
    return last_row[byte - 0xF0];
}

}  // namespace

TEST(Cp866, EveryByteIsTheCharacterOfTheCodePage) {
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t expected = code_page_866(byte);
        EXPECT_EQ(static_cast<std::uint32_t>(cp866_to_unicode(static_cast<std::uint8_t>(byte))),
                  static_cast<std::uint32_t>(expected))
            << std::hex << "byte 0x" << byte;
        EXPECT_EQ(unicode_to_cp866(expected), byte)
            << std::hex << "U+" << static_cast<std::uint32_t>(expected);
    }
}

TEST(Cp866, LiteralsBecomeCodePageBytesAtCompileTime) {
    const std::string menu = "Главное меню"_cp866;
    EXPECT_EQ(menu, std::string("\x83\xAB\xA0\xA2\xAD\xAE\xA5 \xAC\xA5\xAD\xEE"));
    // Latin letters inside Cyrillic words stay Latin.
    EXPECT_EQ(std::string("Cтоп"_cp866), std::string("C\xE2\xAE\xAF"));
    EXPECT_EQ(std::string("Ёё"_cp866), std::string("\xF0\xF1"));
}

TEST(Cp866, FrameAndShadeCharactersHaveTheirPcCodes) {
    struct Case {
        const char* utf8;
        int code;
    };
    const Case cases[] = {{"╔", 201}, {"═", 205}, {"╗", 187}, {"║", 186}, {"╚", 200}, {"╝", 188}, {"░", 176}};
    for (const Case& c : cases) {
        ASSERT_EQ(utf8_to_cp866(c.utf8).size(), 1u) << c.utf8;
        EXPECT_EQ(static_cast<unsigned char>(utf8_to_cp866(c.utf8)[0]), c.code) << c.utf8;
    }
}

TEST(Cp866, EveryByteSurvivesTheRoundTripThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(utf8_to_cp866(cp866_to_utf8(all)), all);
}

TEST(Cp866, ScreenGlyphsForControlBytes) {
    EXPECT_EQ(cp866_glyph(0), U' ');
    EXPECT_EQ(cp866_glyph(1), U'\u263A');
    EXPECT_EQ(cp866_glyph('A'), U'A');
    EXPECT_EQ(cp866_to_unicode('\n'), U'\n');
}

TEST(Cp866, UnmappedCharactersBecomeQuestionMarks) {
    EXPECT_EQ(utf8_to_cp866("a€b"), "a?b");
    EXPECT_EQ(utf8_to_cp866("\xC3"), "?");  // truncated sequence
}
