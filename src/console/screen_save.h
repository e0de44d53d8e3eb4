// Saving and restoring the screen under a window, its drop shadow, and
// scrolling the window's inner rows, all straight on the text buffer.
#pragma once

#include "console/window.h"

namespace console {

// Saves the screen under frame and shadow, then paints the shadow.
void save_under(Window& window);
// Puts the saved screen back and releases the buffer.
void restore_under(Window& window);

// Move the inner rows' contents one row up or down in the text buffer.
void scroll_items_up(const Window& window);
void scroll_items_down(const Window& window);

}  // namespace console
