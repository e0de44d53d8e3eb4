/*
 * Drives the text screen through the free console calls and checks the cells, attributes and
 * cursor they leave behind. Those calls take no machine argument: they act on the test machine,
 * which the fixture builds anew for each test, so no colour or cursor position carries over.
 */
#include <gtest/gtest.h>

#include "pc/console.h"
#include "test_machine.h"

namespace {

struct ScreenTest : ::testing::Test {
    test::TestMachine tm;
    // Refers to a member of tm, so tm has to be declared first.
    pc::TextScreen& screen = tm.machine.screen;
};

TEST_F(ScreenTest, ColourSettersTakeTheirBitsOnly) {
    struct Case {
        int text, background;
        std::uint8_t attr;
    };
    // Text colour fills bits 0-3, background bits 4-6, blink bit 7: {0x84, 1} gives 0x80 + 0x10 +
    // 0x04 = 0x94.
    const Case cases[] = {
        {15, 0, 0x0F},   {0, 15, 0x70},    // background 15 shows as light grey
        {4, 0, 0x04},    {0x84, 1, 0x94},  // blink bit comes with the text colour
        {0x7F, 0, 0x0F},                   // bits 4-6 of the text colour are not taken
    };
    for (const Case& c : cases) {
        pc::textcolor(c.text);
        pc::textbackground(c.background);
        EXPECT_EQ(screen.attribute(), c.attr) << c.text << "/" << c.background;
    }
    // The background leaves the blink bit alone.
    pc::textcolor(0x80);
    pc::textbackground(3);
    EXPECT_EQ(screen.attribute(), 0xB0);
}

TEST_F(ScreenTest, ClearFillsWithSpacesInTheCurrentColoursAndHomesTheCursor) {
    pc::gotoxy(10, 10);
    pc::textbackground(0);
    pc::textcolor(4);
    pc::clrscr();
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(screen.char_at(col, row), ' ');
            ASSERT_EQ(screen.attr_at(col, row), 0x04);
        }
    EXPECT_EQ(pc::wherex(), 1);
    EXPECT_EQ(pc::wherey(), 1);
}

TEST_F(ScreenTest, PositionsOffTheScreenAreIgnored) {
    pc::gotoxy(5, 6);
    // The first pair spells out its type so that the bare braces after it can convert to it.
    for (auto [c, r] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}}) pc::gotoxy(c, r);
    EXPECT_EQ(pc::wherex(), 5);
    EXPECT_EQ(pc::wherey(), 6);
}

TEST_F(ScreenTest, ColouredOutputWrapsAfterColumn80) {
    pc::textcolor(2);
    pc::gotoxy(79, 3);
    pc::cputs("abc");
    EXPECT_EQ(tm.text_at(79, 3, 2), "ab");
    EXPECT_EQ(tm.text_at(1, 4, 1), "c");
    EXPECT_EQ(tm.attr(1, 4), 0x02);
    EXPECT_EQ(pc::wherex(), 2);
    EXPECT_EQ(pc::wherey(), 4);
}

TEST_F(ScreenTest, WritingTheBottomRightCellScrollsTheScreen) {
    pc::gotoxy(1, 1);
    pc::cputs("top");
    pc::gotoxy(1, 25);
    pc::cputs("last");
    pc::gotoxy(80, 25);
    // Filling column 80 of row 25 would carry the cursor to row 26; instead every row moves up one
    // and the cursor lands at the start of row 25.
    pc::putch('Z');
    EXPECT_EQ(tm.text_at(1, 24, 4), "last");
    EXPECT_EQ(tm.text_at(80, 24, 1), "Z");
    EXPECT_EQ(tm.text_at(1, 1, 3), "   ");  // "top" scrolled off
    EXPECT_EQ(pc::wherey(), 25);
    EXPECT_EQ(pc::wherex(), 1);
}

TEST_F(ScreenTest, StandardOutputKeepsTheAttributesItOverwrites) {
    pc::textbackground(7);
    pc::textcolor(0);
    pc::clrscr();
    pc::textbackground(0);
    pc::textcolor(15);
    pc::gotoxy(1, 1);
    pc::printf("x->%i y->%i    ", 40, -40);
    EXPECT_EQ(tm.text_at(1, 1, 16), "x->40 y->-40    ");
    // 0x70 comes from the clear; 0x0F, set afterwards, would show here if printf wrote attributes.
    for (int col = 1; col <= 16; ++col) EXPECT_EQ(tm.attr(col, 1), 0x70) << col;
}

TEST_F(ScreenTest, StandardOutputLineFeedStartsTheNextLine) {
    pc::gotoxy(30, 5);
    pc::printf("one\n\rtwo");
    EXPECT_EQ(tm.text_at(30, 5, 3), "one");
    EXPECT_EQ(tm.text_at(1, 6, 3), "two");
}

TEST_F(ScreenTest, CursorTypeWithStartLineBelowTheCellHidesTheCursor) {
    EXPECT_TRUE(screen.cursor_visible());
    pc::gotoxy(7, 8);
    pc::set_cursor_type(20, 0);
    EXPECT_FALSE(screen.cursor_visible());
    EXPECT_EQ(pc::wherex(), 7);  // the position is not touched
    pc::set_cursor_type(6, 7);
    EXPECT_TRUE(screen.cursor_visible());
    pc::set_cursor_type(0x26, 7);  // the "cursor off" bit
    EXPECT_FALSE(screen.cursor_visible());
}

TEST_F(ScreenTest, VideoMemoryIsTheCellBuffer) {
    std::uint8_t* video = pc::video_memory();
    // A row takes 160 bytes, 80 cells of character then attribute: column 5 of row 3 is at 2 * 160
    // + 4 * 2 = 328, its attribute at 329.
    video[(3 - 1) * 160 + (5 - 1) * 2] = 'Q';
    video[(3 - 1) * 160 + (5 - 1) * 2 + 1] = 0x1E;
    EXPECT_EQ(tm.text_at(5, 3, 1), "Q");
    EXPECT_EQ(tm.attr(5, 3), 0x1E);
}

}  // namespace
