/*
 * Turns a stream of output bytes into character and attribute cells, with a cursor that wraps and
 * scrolls. Coloured and plain output share one path: put() handles control characters or stores a
 * cell, then advance() and line_feed() move on and scroll_up() makes room at the bottom. Cursor
 * positions count from 1, so cell offsets subtract one. Colour changes alone leave the generation
 * as it is, since they show only in later writes.
 */
#include "pc/text_screen.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::uint8_t cursor_off_bit = 0x20;
constexpr std::uint8_t last_scan_line = 15;  // a character cell is 16 scan lines high
}  // namespace

TextScreen::TextScreen() { clear(); }

// No range check: the position must be on the screen. Column 3, row 2 is at 1 * 160 + 2 * 2 = 164,
// with its attribute at 165.
std::uint8_t TextScreen::char_at(int col, int row) const {
    return cells_[(row - 1) * row_bytes + (col - 1) * 2];
}

std::uint8_t TextScreen::attr_at(int col, int row) const {
    return cells_[(row - 1) * row_bytes + (col - 1) * 2 + 1];
}

void TextScreen::set_text_colour(int colour) {
    attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (colour & 0x8F));
}

void TextScreen::set_background(int colour) {
    // Keeps the text colour and bit 7: attribute 0x07 with background 1 becomes 0x17.
    attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void TextScreen::clear() {
    for (int i = 0; i < video_bytes; i += 2) {
        cells_[i] = ' ';
        cells_[i + 1] = attr_;
    }
    col_ = row_ = 1;
    ++generation_;
}

void TextScreen::move_cursor(int col, int row) {
    if (col < 1 || col > screen_cols || row < 1 || row > screen_rows) return;
    col_ = col;
    row_ = row;
    ++generation_;
}

void TextScreen::put_coloured(std::uint8_t ch) { put(ch, true); }
void TextScreen::put_plain(std::uint8_t ch) { put(ch, false); }

void TextScreen::put(std::uint8_t ch, bool coloured) {
    switch (ch) {
        case '\r':
            col_ = 1;
            break;
        case '\n':
            line_feed();
            break;
        case '\a':
            break;
        case '\b':
            // Only moves the cursor: the character stays, and column 1 is the limit.
            if (col_ > 1) --col_;
            break;
        default: {
            int at = (row_ - 1) * row_bytes + (col_ - 1) * 2;
            cells_[at] = ch;
            if (coloured) cells_[at + 1] = attr_;
            advance();
        }
    }
    ++generation_;
}

void TextScreen::advance() {
    // Wraps as soon as column 80 is written, so a character in the last cell of row 25 scrolls the
    // screen at once.
    if (++col_ > screen_cols) {
        col_ = 1;
        line_feed();
    }
}

void TextScreen::line_feed() {
    if (++row_ > screen_rows) {
        scroll_up();
        row_ = screen_rows;
    }
}

void TextScreen::scroll_up() {
    // The ranges overlap, but the target starts before the source, so a forward copy is sound.
    std::copy(cells_.begin() + row_bytes, cells_.end(), cells_.begin());
    for (int i = video_bytes - row_bytes; i < video_bytes; i += 2) {
        cells_[i] = ' ';
        cells_[i + 1] = attr_;
    }
}

void TextScreen::set_cursor_type(std::uint8_t start_line, std::uint8_t end_line) {
    cursor_start_ = start_line;
    cursor_end_ = end_line;
    ++generation_;
}

// The cursor shows only while its start line lies within the cell, not
// below its end line, and the "cursor off" bit is clear.
bool TextScreen::cursor_visible() const {
    // The low five bits hold the scan line; bit 5 of the start byte is the off switch.
    std::uint8_t start = cursor_start_ & 0x1F;
    std::uint8_t end = cursor_end_ & 0x1F;
    return !(cursor_start_ & cursor_off_bit) && start <= last_scan_line && start <= end;
}

}  // namespace pc
