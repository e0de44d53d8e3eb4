#include "picture/cell_font.h"

namespace host {

CellFont cell_font_for(std::string_view term) {
    const bool linux_console = term == "linux" || term.starts_with("linux-");
    return linux_console ? CellFont::half_blocks : CellFont::braille;
}

}  // namespace host
