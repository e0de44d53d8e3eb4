// How a text-mode attribute byte shows on a curses terminal: with 16
// colours, with 8 colours and bold for the bright ones, or without colour.
#pragma once

#include <cstdint>

namespace host {

enum class ColourMode { sixteen, eight, none };

// The colour mode a terminal with this many colours gets.
ColourMode colour_mode_for(int colours);

// What to draw a cell with: curses colours (-1 in ColourMode::none) and
// attributes.
struct CellStyle {
    short foreground = -1;
    short background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const CellStyle&) const = default;
};

// The curses colour number of a PC colour 0-15 (the PC counts blue as 1,
// red as 4; curses the other way round).
short curses_colour(int pc_colour);

CellStyle cell_style(std::uint8_t attribute, ColourMode mode);

}  // namespace host
