/*
 * Hands out curses pair numbers on first use, counting from 1 because pair 0 is the terminal's
 * default.
 */
#include "terminal/colour_pairs.h"

#include <curses.h>

namespace host {

void ColourPairs::reset() {
    for (auto& by_background : pairs_)
        for (short& pair : by_background) pair = -1;
    next_ = 1;
}

short ColourPairs::pair(short foreground, short background) {
    if (foreground < 0 || background < 0 || foreground > 15 || background > 15) return 0;
    short& pair = pairs_[foreground][background];
    if (pair >= 0) return pair;
    // A failure leaves the entry at -1 and next_ unspent.
    if (next_ >= COLOR_PAIRS || init_pair(next_, foreground, background) == ERR) return 0;
    pair = next_++;
    return pair;
}

}  // namespace host
