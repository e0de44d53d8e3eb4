// How the inks of the picture of the plot show, with the same colour modes
// as the screen: each ink is a text-mode attribute (dark panel, grey strokes
// still to come, bright yellow drawn ones, blue travel, a light red pen),
// and without colour the inks go by intensity and reverse video.
#pragma once

#include <cstdint>

#include "picture/cell_grid.h"
#include "terminal/terminal_colours.h"

namespace host {

// The text-mode attribute of an ink, as the screen's cells have them.
std::uint8_t ink_attribute(Ink ink);

struct InkStyle {
    CellStyle cell;
    bool dim = false;  // without colour: strokes still to come and travel
    bool operator==(const InkStyle&) const = default;
};

InkStyle ink_style(Ink ink, ColourMode mode);

}  // namespace host
