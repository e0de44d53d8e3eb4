#include "terminal/colour_pairs.h"

#include <curses.h>

namespace host {

namespace {

// The pair of each foreground and background, -1 until made.
short pairs[16][16];
short next_pair = 1;

}  // namespace

void reset_colour_pairs() {
    for (auto& by_background : pairs)
        for (short& pair : by_background) pair = -1;
    next_pair = 1;
}

short colour_pair(short foreground, short background) {
    if (foreground < 0 || background < 0 || foreground > 15 || background > 15) return 0;
    short& pair = pairs[foreground][background];
    if (pair >= 0) return pair;
    if (next_pair >= COLOR_PAIRS || init_pair(next_pair, foreground, background) == ERR) return 0;
    pair = next_pair++;
    return pair;
}

}  // namespace host
