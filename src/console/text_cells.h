// Direct access to cells of the text buffer, for the window operations that
// bypass the console output (fill, save, restore, scroll, shadow).
#pragma once

#include <cstdint>

namespace console {

// The two bytes (character, attribute) of the cell at 1-based column and
// row, or null when the cell lies off the screen, so that a window drawn
// partly off the screen never writes outside the text buffer.
std::uint8_t* cell_at(int col, int row);

}  // namespace console
