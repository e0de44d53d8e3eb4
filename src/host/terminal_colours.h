// How a text-mode attribute byte shows on a curses terminal: with 16
// colours, with 8 colours and bold for the bright ones, or without colour.
#pragma once

#include <cstdint>

namespace host {

enum class ColourMode { sixteen, eight, none };

// What to draw a cell with: a colour pair (0 = the terminal's own colours)
// and attributes.
struct CellStyle {
    short pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const CellStyle&) const = default;
};

// The curses colour number of a PC colour 0-15 (the PC counts blue as 1,
// red as 4; curses the other way round).
short curses_colour(int pc_colour);

// The pairs a mode needs, numbered 1..count; pair_colours gives each pair's
// foreground and background.
int pairs_needed(ColourMode mode);
void pair_colours(ColourMode mode, short pair, short& foreground, short& background);

CellStyle cell_style(std::uint8_t attribute, ColourMode mode);

}  // namespace host
