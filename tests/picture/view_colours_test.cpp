// How the picture of the plot shows on a terminal: its inks kept apart in
// each colour mode, and braille or half blocks by terminal.
#include <gtest/gtest.h>

#include <string>

#include "picture/cell_font.h"
#include "picture/view_colours.h"

namespace {

using host::CellFont;
using host::ColourMode;
using host::Ink;
using host::InkStyle;

const ColourMode modes[] = {ColourMode::sixteen, ColourMode::eight, ColourMode::none};
// What a stroke can show; the frame and the scale stand beside the strokes.
const Ink stroke_inks[] = {Ink::travel, Ink::planned, Ink::drawn, Ink::pen};
const Ink inks_beside_strokes[] = {Ink::travel, Ink::planned, Ink::drawn, Ink::pen, Ink::frame};

// Intensity and reverse video give too few looks for every ink: without
// colour, strokes still to come share the dim look of travel.
bool may_look_alike(Ink a, Ink b, ColourMode mode) {
    const auto dim = [](Ink i) { return i == Ink::travel || i == Ink::planned; };
    return mode == ColourMode::none && dim(a) && dim(b);
}

std::string name(Ink ink) { return std::string(1, " tpdPf"[static_cast<int>(ink)]); }

TEST(ViewColours, InksKeepApartInEveryColourMode) {
    for (const ColourMode mode : modes)
        for (const Ink a : inks_beside_strokes)
            for (const Ink b : inks_beside_strokes) {
                if (a == b || may_look_alike(a, b, mode)) continue;
                EXPECT_NE(host::ink_style(a, mode), host::ink_style(b, mode))
                    << name(a) << " and " << name(b) << " in mode " << int(mode);
            }
}

// Every stroke shows on the picture's one background; in colour a stroke in
// the background's own colour shows only as the screen's bright colours do,
// by bold. Without colour, what the plotter has done stands out from what
// it will do and from travel.
TEST(ViewColours, EveryStrokeShowsOnThePanelAndWhatIsDoneStandsOut) {
    for (const ColourMode mode : modes) {
        const InkStyle panel = host::ink_style(Ink::none, mode);
        for (const Ink ink : stroke_inks) {
            const InkStyle style = host::ink_style(ink, mode);
            SCOPED_TRACE(name(ink) + " in mode " + std::to_string(int(mode)));
            EXPECT_EQ(style.cell.background, panel.cell.background);
            EXPECT_FALSE(style.cell.blink);
            if (mode != ColourMode::none) {
                EXPECT_TRUE(style.cell.foreground != style.cell.background || style.cell.bold);
            }
        }
    }
    const auto plain = [](Ink ink) { return host::ink_style(ink, ColourMode::none); };
    for (const Ink done : {Ink::drawn, Ink::pen})
        EXPECT_TRUE(plain(done).cell.bold && !plain(done).dim) << name(done);
    for (const Ink faint : {Ink::travel, Ink::planned})
        EXPECT_TRUE(plain(faint).dim && !plain(faint).cell.bold) << name(faint);
}

// In colour the inks take the screen's own rule for their attributes, so
// that an eight-colour terminal shows them as it shows the screen.
TEST(ViewColours, ColouredInksFollowTheScreensRule) {
    for (const ColourMode mode : {ColourMode::sixteen, ColourMode::eight})
        for (const Ink ink : inks_beside_strokes) {
            const InkStyle style = host::ink_style(ink, mode);
            EXPECT_EQ(style.cell, host::cell_style(host::ink_attribute(ink), mode)) << name(ink);
            EXPECT_FALSE(style.dim) << name(ink);
        }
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
