// How the picture of the plot shows on a terminal: its inks in each colour
// mode, and braille or half blocks by terminal.
#include <gtest/gtest.h>

#include <curses.h>

#include "picture/cell_font.h"
#include "picture/view_colours.h"

namespace {

using host::CellFont;
using host::CellStyle;
using host::ColourMode;
using host::Ink;
using host::InkStyle;

struct InkCase {
    Ink ink;
    ColourMode mode;
    InkStyle style;
};

TEST(ViewColours, InksKeepApartInEveryColourMode) {
    const InkCase cases[] = {
        // On black: dark grey still to come, yellow drawn, blue travel, red pen.
        {Ink::planned, ColourMode::sixteen, {{COLOR_BLACK + 8, COLOR_BLACK, false, false, false}, false}},
        {Ink::drawn, ColourMode::sixteen, {{COLOR_YELLOW + 8, COLOR_BLACK, false, false, false}, false}},
        {Ink::travel, ColourMode::sixteen, {{COLOR_BLUE, COLOR_BLACK, false, false, false}, false}},
        {Ink::pen, ColourMode::sixteen, {{COLOR_RED + 8, COLOR_BLACK, false, false, false}, false}},
        {Ink::frame, ColourMode::sixteen, {{COLOR_WHITE, COLOR_BLACK, false, false, false}, false}},
        {Ink::none, ColourMode::sixteen, {{COLOR_WHITE, COLOR_BLACK, false, false, false}, false}},
        // Eight colours: the bright ones bold, as on the screen.
        {Ink::planned, ColourMode::eight, {{COLOR_BLACK, COLOR_BLACK, true, false, false}, false}},
        {Ink::drawn, ColourMode::eight, {{COLOR_YELLOW, COLOR_BLACK, true, false, false}, false}},
        {Ink::travel, ColourMode::eight, {{COLOR_BLUE, COLOR_BLACK, false, false, false}, false}},
        // Without colour: dim to come and travel, bold drawn, the pen reversed.
        {Ink::planned, ColourMode::none, {{-1, -1, false, false, false}, true}},
        {Ink::travel, ColourMode::none, {{-1, -1, false, false, false}, true}},
        {Ink::drawn, ColourMode::none, {{-1, -1, true, false, false}, false}},
        {Ink::pen, ColourMode::none, {{-1, -1, true, false, true}, false}},
        {Ink::frame, ColourMode::none, {{-1, -1, false, false, false}, false}},
    };
    for (const InkCase& c : cases)
        EXPECT_EQ(host::ink_style(c.ink, c.mode), c.style) << int(c.ink) << " mode " << int(c.mode);
}

TEST(CellFont, BrailleExceptOnTheLinuxConsole) {
    EXPECT_EQ(host::cell_font_for("xterm-256color"), CellFont::braille);
    EXPECT_EQ(host::cell_font_for("tmux-256color"), CellFont::braille);
    EXPECT_EQ(host::cell_font_for(""), CellFont::braille);
    EXPECT_EQ(host::cell_font_for("linux"), CellFont::half_blocks);
    EXPECT_EQ(host::cell_font_for("linux-16color"), CellFont::half_blocks);
    EXPECT_EQ(host::cell_font_for("linuxish"), CellFont::braille);
}

}  // namespace
