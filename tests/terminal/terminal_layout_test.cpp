// How the terminal front end lays out the screen: colours of attribute
// bytes, and the status row for terminals of every size.
#include <gtest/gtest.h>

#include <curses.h>

#include "terminal/terminal.h"
#include "terminal/terminal_colours.h"

namespace {

using host::CellStyle;
using host::ColourMode;

TEST(TerminalColours, PcColourNumbersBecomeCursesOnes) {
    const short expected[16] = {COLOR_BLACK,     COLOR_BLUE,        COLOR_GREEN,      COLOR_CYAN,
                                COLOR_RED,       COLOR_MAGENTA,     COLOR_YELLOW,     COLOR_WHITE,
                                COLOR_BLACK + 8, COLOR_BLUE + 8,    COLOR_GREEN + 8,  COLOR_CYAN + 8,
                                COLOR_RED + 8,   COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(host::curses_colour(c), expected[c]) << c;
}

TEST(TerminalColours, ModeFollowsTheColoursTheTerminalHas) {
    EXPECT_EQ(host::colour_mode_for(256), ColourMode::sixteen);
    EXPECT_EQ(host::colour_mode_for(16), ColourMode::sixteen);
    EXPECT_EQ(host::colour_mode_for(8), ColourMode::eight);  // the Linux console, xterm, screen
    EXPECT_EQ(host::colour_mode_for(0), ColourMode::none);
}

struct StyleCase {
    std::uint8_t attribute;
    ColourMode mode;
    CellStyle style;
};

TEST(TerminalColours, AttributeBytesKeepTheirColours) {
    const StyleCase cases[] = {
        // The backdrop: black on light grey.
        {0x70, ColourMode::sixteen, {COLOR_BLACK, COLOR_WHITE, false, false, false}},
        // The menu: white on black; bright white needs bold with 8 colours.
        {0x0F, ColourMode::sixteen, {COLOR_WHITE + 8, COLOR_BLACK, false, false, false}},
        {0x0F, ColourMode::eight, {COLOR_WHITE, COLOR_BLACK, true, false, false}},
        // The frame: red on black; the shadow: dark grey on black.
        {0x04, ColourMode::sixteen, {COLOR_RED, COLOR_BLACK, false, false, false}},
        {0x08, ColourMode::sixteen, {COLOR_BLACK + 8, COLOR_BLACK, false, false, false}},
        {0x08, ColourMode::eight, {COLOR_BLACK, COLOR_BLACK, true, false, false}},
        // Bit 7 blinks; the background has three bits only.
        {0x9E, ColourMode::sixteen, {COLOR_YELLOW + 8, COLOR_BLUE, false, true, false}},
        {0xC1, ColourMode::eight, {COLOR_BLUE, COLOR_RED, false, true, false}},
        // Without colour, light backgrounds show reversed.
        {0x70, ColourMode::none, {-1, -1, false, false, true}},
        {0x0F, ColourMode::none, {-1, -1, true, false, false}},
        {0x08, ColourMode::none, {-1, -1, true, false, false}},
    };
    for (const StyleCase& c : cases)
        EXPECT_EQ(host::cell_style(c.attribute, c.mode), c.style) << int(c.attribute);
}

TEST(StatusRow, ShowsStatusWithARowToSpareAlertsAlwaysAndSaysWhenTheScreenDoesNotFit) {
    const std::string status = "simulated  frames 3  time-outs 0  ready";
    const std::string alert = "serial device /dev/ttyUSB0 went away";
    EXPECT_EQ(host::status_row_text(25, 80, status, ""), "");
    EXPECT_EQ(host::status_row_text(26, 80, status, ""), status);
    EXPECT_EQ(host::status_row_text(50, 132, status, alert), status + " | " + alert);
    EXPECT_EQ(host::status_row_text(25, 80, status, alert), alert);
    EXPECT_EQ(host::status_row_text(24, 80, status, ""), "terminal 80x24 is smaller than the 80x25 screen");
    EXPECT_EQ(host::status_row_text(30, 60, status, ""),
              "terminal 60x30 is smaller than the 80x25 screen | " + status);
    EXPECT_EQ(host::status_row_text(20, 70, status, alert),
              "terminal 70x20 is smaller than the 80x25 screen | " + alert);
}

}  // namespace
