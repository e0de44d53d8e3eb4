/*
 * Renders the emulated screen as text in two passes over its cells, characters first and
 * attributes after, both row by row from the top left.
 */
#include "outputs/screen_dump.h"

#include "base/hex.h"
#include "pc/cp866.h"

namespace host {

std::string screen_dump(const pc::TextScreen& screen) {
    std::string text;
    for (int row = 1; row <= pc::screen_rows; ++row) {
        // Cells count from 1. The glyph look-up keeps a control byte such as 10 from breaking the
        // line.
        for (int col = 1; col <= pc::screen_cols; ++col)
            pc::append_utf8(text, pc::cp866_glyph(screen.char_at(col, row)));
        text += '\n';
    }
    text += '\n';
    for (int row = 1; row <= pc::screen_rows; ++row) {
        for (int col = 1; col <= pc::screen_cols; ++col) {
            base::append_hex(text, screen.attr_at(col, row));
        }
        text += '\n';
    }
    return text;
}

}  // namespace host
