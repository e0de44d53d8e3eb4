/*
 * Splits a PC attribute byte into foreground, background and blink, then fits them to what the
 * terminal's colour count allows.
 */
#include "terminal/terminal_colours.h"

#include <curses.h>

namespace host {

namespace {
// Indexed by the low three bits of a PC colour.
constexpr short base_colours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
}  // namespace

ColourMode colour_mode_for(int colours) {
    if (colours >= 16) return ColourMode::sixteen;
    if (colours >= 8) return ColourMode::eight;
    return ColourMode::none;
}

short curses_colour(int pc_colour) {
    // Bit 3 is brightness, which adds 8: PC 9 (bright blue) is 4 + 8 = 12.
    return static_cast<short>(base_colours[pc_colour & 7] + ((pc_colour & 8) ? 8 : 0));
}

CellStyle cell_style(std::uint8_t attribute, ColourMode mode) {
    const int fg = attribute & 0x0F;
    // Three bits only, as bit 7 is blink and not a bright background.
    const int bg = (attribute >> 4) & 0x07;
    CellStyle style;
    style.blink = attribute & 0x80;
    switch (mode) {
        case ColourMode::sixteen:
            style.foreground = curses_colour(fg);
            style.background = curses_colour(bg);
            break;
        case ColourMode::eight:
            // The bright bit moves into bold: 14 becomes COLOR_YELLOW, bold.
            style.foreground = curses_colour(fg & 7);
            style.background = curses_colour(bg);
            style.bold = fg & 8;
            break;
        case ColourMode::none:
            // Light backgrounds (the backdrop, the highlight) as reverse video.
            style.reverse = bg >= 7 || (bg != 0 && fg == 0);
            style.bold = fg & 8;
            break;
    }
    return style;
}

}  // namespace host
