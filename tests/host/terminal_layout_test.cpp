// How the terminal front end lays out the screen: colours of attribute
// bytes, and the host line for terminals of every size.
#include <gtest/gtest.h>

#include <curses.h>

#include "host/terminal.h"
#include "host/terminal_colours.h"

namespace {

using host::CellStyle;
using host::ColourMode;

// The two numberings swap the red and blue bits and share the green one: PC blue is 1 and curses
// blue 4, PC red 4 and curses red 1. Bit 3, the bright half, stays in place, so PC 9 becomes 12.
TEST(TerminalColours, PcColourNumbersBecomeCursesOnes) {
    const short expected[16] = {COLOR_BLACK,     COLOR_BLUE,      COLOR_GREEN,      COLOR_CYAN,
                                COLOR_RED,       COLOR_MAGENTA,   COLOR_YELLOW,     COLOR_WHITE,
                                COLOR_BLACK + 8, COLOR_BLUE + 8,  COLOR_GREEN + 8,  COLOR_CYAN + 8,
                                COLOR_RED + 8,   COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(host::curses_colour(c), expected[c]) << c;
}

struct StyleCase {
    std::uint8_t attribute;
    ColourMode mode;
    short foreground, background;  // of the pair, in curses colours
    bool bold, blink, reverse;
};

// The low four bits are the foreground, bits 4 to 6 the background and bit 7 blink. 0x9E is thus
// foreground 14, bright yellow, on background 1, blue, blinking. With eight colours the foreground
// keeps three bits and its bright bit becomes bold.
TEST(TerminalColours, AttributeBytesKeepTheirColours) {
    const StyleCase cases[] = {
        // The backdrop: black on light grey.
        {0x70, ColourMode::sixteen, COLOR_BLACK, COLOR_WHITE, false, false, false},
        // The menu: white on black; bright white needs bold with 8 colours.
        {0x0F, ColourMode::sixteen, COLOR_WHITE + 8, COLOR_BLACK, false, false, false},
        {0x0F, ColourMode::eight, COLOR_WHITE, COLOR_BLACK, true, false, false},
        // The frame: red on black; the shadow: dark grey on black.
        {0x04, ColourMode::sixteen, COLOR_RED, COLOR_BLACK, false, false, false},
        {0x08, ColourMode::sixteen, COLOR_BLACK + 8, COLOR_BLACK, false, false, false},
        {0x08, ColourMode::eight, COLOR_BLACK, COLOR_BLACK, true, false, false},
        // Bit 7 blinks; the background has three bits only.
        {0x9E, ColourMode::sixteen, COLOR_YELLOW + 8, COLOR_BLUE, false, true, false},
        {0xC1, ColourMode::eight, COLOR_BLUE, COLOR_RED, false, true, false},
    };
    for (const StyleCase& c : cases) {
        const CellStyle style = host::cell_style(c.attribute, c.mode);
        // Pair 0 is the terminal's default in curses and cannot be freely defined, so coloured
        // styles number from 1. Both bounds are asserted because the pair is looked up next.
        ASSERT_GE(style.pair, 1);
        ASSERT_LE(style.pair, host::pairs_needed(c.mode));
        // No expected colour is -1, so a lookup that leaves these unset fails the comparison.
        short fg = -1, bg = -1;
        host::pair_colours(c.mode, style.pair, fg, bg);
        EXPECT_EQ(fg, c.foreground) << int(c.attribute);
        EXPECT_EQ(bg, c.background) << int(c.attribute);
        EXPECT_EQ(style.bold, c.bold) << int(c.attribute);
        EXPECT_EQ(style.blink, c.blink) << int(c.attribute);
    }
}

// Without colours each style uses pair 0. The light background of 0x70 becomes reverse, and the
// bright foreground bit of 0x0F and 0x08 becomes bold.
TEST(TerminalColours, WithoutColourLightBackgroundsShowReversed) {
    EXPECT_EQ(host::cell_style(0x70, ColourMode::none), (CellStyle{0, false, false, true}));
    EXPECT_EQ(host::cell_style(0x0F, ColourMode::none), (CellStyle{0, true, false, false}));
    EXPECT_EQ(host::cell_style(0x08, ColourMode::none), (CellStyle{0, true, false, false}));
}

// Sizes are passed as rows, then columns, but the message prints columns first. The screen takes
// 25 rows, so the status needs a 26th.
TEST(HostLine, ShowsStatusOnlyWithARowToSpareAndSaysWhenTheScreenDoesNotFit) {
    const std::string status = "simulated  frames 3  time-outs 0  ready";
    const std::string alert = "serial device /dev/ttyUSB0 went away";
    EXPECT_EQ(host::host_line_text(25, 80, status, ""), "");
    EXPECT_EQ(host::host_line_text(26, 80, status, ""), status);
    // With a row to spare the status wins over the alert; at exactly 25 rows the alert shows
    // instead.
    EXPECT_EQ(host::host_line_text(50, 132, status, alert), status);
    EXPECT_EQ(host::host_line_text(25, 80, status, alert), alert);
    EXPECT_EQ(host::host_line_text(24, 80, status, ""), "terminal 80x24 is smaller than the 80x25 screen");
    // Too few columns alone bring the warning; the spare rows still let the status follow it.
    EXPECT_EQ(host::host_line_text(30, 60, status, ""),
              "terminal 60x30 is smaller than the 80x25 screen | " + status);
    EXPECT_EQ(host::host_line_text(20, 70, status, alert),
              "terminal 70x20 is smaller than the 80x25 screen | " + alert);
}

}  // namespace
