// The menu list of a window: moving the selection, scrolling the list at
// its edges, and reading the menu keys.
#pragma once

#include "console/window.h"

namespace console {

// Move the selection one entry down or up, scrolling the list at the edges.
void select_next(Window& window);
void select_prev(Window& window);

// Reads keys until Enter (the selected entry's command code) or Esc ('=').
char run_menu(Window& window);

}  // namespace console
