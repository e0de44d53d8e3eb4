/*
 * Holds a grid of character cells, writes UTF-8 text into it and reads rows back as strings. Text
 * is decoded to one code point per cell on the way in, and row_text() encodes the glyphs again.
 * Writing clips at the edges, whereas the row readers expect a valid row.
 */
#include "host/cell_grid.h"

namespace host {

CellGrid::CellGrid(int c, int r)
    : cols(c), rows(r), cells(static_cast<std::size_t>(c > 0 && r > 0 ? c * r : 0)) {
    // A grid without cells has both sizes zero, so a 0 by 5 request leaves no rows for put_text()
    // to accept.
    if (cells.empty()) cols = rows = 0;
}

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+2500 becomes E2 94 80.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string row_text(const CellGrid& grid, int row) {
    std::string out;
    for (int col = 0; col < grid.cols; ++col) out += utf8(grid.at(col, row).glyph);
    return out;
}

std::string ink_text(const CellGrid& grid, int row) {
    // Indexed by the numeric value of Ink, so the letters must keep the enum's order.
    static constexpr char letters[] = {' ', 't', 'p', 'd', 'P', 'f'};
    std::string out;
    for (int col = 0; col < grid.cols; ++col) out += letters[static_cast<int>(grid.at(col, row).ink)];
    return out;
}

namespace {

// The next code point of `text` from `at`, which it moves past; a broken
// sequence gives U+FFFD for its first byte.
char32_t next_code_point(const std::string& text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more == 0) {
        ++at;
        return lead;
    }
    // A stray continuation byte or a sequence cut short by the end of the text uses up one byte
    // only, so decoding resumes at the next.
    if (more < 0 || at + static_cast<std::size_t>(more) >= text.size()) {
        ++at;
        return U'\uFFFD';
    }
    // The mask keeps the lead byte's payload: C3 A9 gives 3, then 3 * 64 + 41 = U+00E9.
    char32_t c = lead & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return U'\uFFFD';
        }
        c = (c << 6) | (next & 0x3F);
    }
    at += static_cast<std::size_t>(more) + 1;
    return c;
}

}  // namespace

void put_text(CellGrid& grid, int col, int row, const std::string& text, Ink ink) {
    if (row < 0 || row >= grid.rows) return;
    for (std::size_t at = 0; at < text.size(); ++col) {
        const char32_t c = next_code_point(text, at);
        // Code points outside the grid are still decoded and counted, so text starting at column
        // -2 shows from its third character.
        if (col >= 0 && col < grid.cols) grid.at(col, row) = {c, ink};
    }
}

}  // namespace host
