// Which cells the picture of the plot is drawn in on this terminal.
#pragma once

#include <string_view>

#include "picture/plot_view.h"

namespace host {

// Braille, unless the terminal is one whose usual fonts lack it: the Linux
// console's fonts have the block elements but no braille patterns.
CellFont cell_font_for(std::string_view term);

}  // namespace host
