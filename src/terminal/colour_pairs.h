// The curses colour pairs of the terminal, made as colour combinations first
// appear and shared by everything drawn on it (the screen and the picture of
// the plot beside it): terminals such as the Linux console have only 63 to
// give.
#pragma once

namespace host {

class ColourPairs {
public:
    ColourPairs() { reset(); }

    // Forgets every pair made: for a terminal just opened.
    void reset();

    // The pair of a curses foreground and background (0-15 each), made if it
    // is new; 0 (the terminal's default colours) for a colour of -1 or once the
    // terminal has no pair left.
    short pair(short foreground, short background);

private:
    short pairs_[16][16];  // -1 until made
    short next_ = 1;
};

}  // namespace host
