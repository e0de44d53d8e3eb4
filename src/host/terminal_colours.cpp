/*
 * Maps PC text attributes to curses pairs and back to the colours each pair needs. cell_style()
 * and pair_colours() must keep the same numbering, background times foregrounds plus foreground,
 * counted from 1 because pair 0 is the terminal's own.
 */
#include "host/terminal_colours.h"

#include <curses.h>

namespace host {

namespace {
constexpr short base_colours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Foregrounds per background in each mode.
int foregrounds(ColourMode mode) { return mode == ColourMode::sixteen ? 16 : 8; }
}  // namespace

short curses_colour(int pc_colour) {
    return static_cast<short>(base_colours[pc_colour & 7] + ((pc_colour & 8) ? 8 : 0));
}

int pairs_needed(ColourMode mode) { return mode == ColourMode::none ? 0 : 8 * foregrounds(mode); }

// Expects a pair from 1 to pairs_needed(mode). With sixteen colours, attribute 0x1E gives pair 1 +
// 16 + 14 = 31, and here 30 splits again into foreground 14 and background 1.
void pair_colours(ColourMode mode, short pair, short& foreground, short& background) {
    const int index = pair - 1;
    foreground = curses_colour(index % foregrounds(mode));
    background = curses_colour(index / foregrounds(mode));
}

CellStyle cell_style(std::uint8_t attribute, ColourMode mode) {
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    CellStyle style;
    style.blink = attribute & 0x80;
    switch (mode) {
    case ColourMode::sixteen:
        style.pair = static_cast<short>(1 + bg * 16 + fg);
        break;
    case ColourMode::eight:
        style.pair = static_cast<short>(1 + bg * 8 + (fg & 7));
        style.bold = fg & 8;
        break;
    // Black on blue (0x10) is reversed, while bright white on blue (0x1F) stays normal and bold.
    case ColourMode::none:
        // Light backgrounds (the backdrop, the highlight) as reverse video.
        style.reverse = bg >= 7 || (bg != 0 && fg == 0);
        style.bold = fg & 8;
        break;
    }
    return style;
}

}  // namespace host
