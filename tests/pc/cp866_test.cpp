#include "pc/cp866.h"

#include <gtest/gtest.h>

#include <string>

using namespace pc;

TEST(Cp866, LiteralsBecomeCodePageBytesAtCompileTime) {
    const std::string menu = "Главное меню"_cp866;
    EXPECT_EQ(menu, std::string("\x83\xAB\xA0\xA2\xAD\xAE\xA5 \xAC\xA5\xAD\xEE"));
    // Latin letters inside Cyrillic words stay Latin.
    EXPECT_EQ(std::string("Cтоп"_cp866), std::string("C\xE2\xAE\xAF"));
    EXPECT_EQ(std::string("Ёё"_cp866), std::string("\xF0\xF1"));
}

TEST(Cp866, FrameAndShadeCharactersHaveTheirPcCodes) {
    struct Case { const char* utf8; int code; };
    const Case cases[] = {{"╔", 201}, {"═", 205}, {"╗", 187}, {"║", 186},
                          {"╚", 200}, {"╝", 188}, {"░", 176}};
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
