#include "picture/view_colours.h"

namespace host {

std::uint8_t ink_attribute(Ink ink) {
    switch (ink) {
        case Ink::travel:
            return 0x01;  // blue on black
        case Ink::planned:
            return 0x08;  // dark grey
        case Ink::drawn:
            return 0x0E;  // yellow
        case Ink::pen:
            return 0x0C;  // light red
        case Ink::none:
        case Ink::frame:
            break;
    }
    return 0x07;  // light grey
}

InkStyle ink_style(Ink ink, ColourMode mode) {
    if (mode != ColourMode::none) return {cell_style(ink_attribute(ink), mode), false};
    // The screen's rule would make strokes to come as bold as drawn ones.
    InkStyle style;
    style.cell = cell_style(0x07, mode);
    style.dim = ink == Ink::travel || ink == Ink::planned;
    style.cell.bold = ink == Ink::drawn || ink == Ink::pen;
    style.cell.reverse = ink == Ink::pen;
    return style;
}

}  // namespace host
