// The curses colour pairs of the terminal, made as colour combinations first
// appear and shared by everything drawn on it (the screen and the picture of
// the plot beside it): terminals such as the Linux console have only 63 to
// give.
#pragma once

namespace host {

// Forgets every pair made: for a terminal just opened.
void reset_colour_pairs();

// The pair of a curses foreground and background (0-15 each), made if it
// is new; 0 (the terminal's default colours) for a colour of -1 or once the
// terminal has no pair left.
short colour_pair(short foreground, short background);

}  // namespace host
