/*
 * Picks half blocks for the Linux console and braille for other terminals.
 */
#include "picture/cell_font.h"

#include "terminal/terminal_check.h"

namespace host {

CellFont cell_font_for(std::string_view term) {
    return is_linux_console(term) ? CellFont::half_blocks : CellFont::braille;
}

}  // namespace host
