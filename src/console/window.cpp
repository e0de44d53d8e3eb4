/*
 * Draws framed menu windows: border, title and labels go through the console output in its current
 * colours, while fill_window writes characters and attributes straight into the cells. init_window
 * comes first, since the other window functions read what it stores. The fill must precede
 * draw_items and highlight_item, because it overwrites the inner cells. draw_items counts the rows
 * it wrote in items_drawn, which select_next uses to find the bottom edge.
 */
#include "console/window.h"

#include <cstring>

#include "console/text_cells.h"
#include "pc/console.h"

namespace console {

namespace {

// CP866 double-line box drawing.
constexpr char corner_top_left = static_cast<char>(201);
constexpr char corner_top_right = static_cast<char>(187);
constexpr char corner_bottom_left = static_cast<char>(200);
constexpr char corner_bottom_right = static_cast<char>(188);
constexpr char line_horizontal = static_cast<char>(205);
constexpr char line_vertical = static_cast<char>(186);

void put_at(int col, int row, char ch) {
    pc::gotoxy(col, row);
    pc::putch(static_cast<unsigned char>(ch));
}

void put_spaces(int count) {
    for (int i = 0; i < count; ++i) pc::putch(' ');
}

// One horizontal border: a corner, width lines, the other corner.
void draw_border(const Window& w, int row, char left, char right) {
    put_at(w.x, row, left);
    for (int col = w.x + 1; col <= w.x + w.width; ++col) put_at(col, row, line_horizontal);
    put_at(w.x + w.width + 1, row, right);
}

// The title in brackets, centred in the bottom border.
void draw_title(const Window& w) {
    const int n = static_cast<int>(std::strlen(w.title));
    const int row = w.y + w.height + 1;
    // With x 13, width 54 and a 12-character title, the bracket opens at 13 + 44 / 2 = 35 and
    // closes at 48.
    const int open = w.x + (w.width - n + 2) / 2;
    put_at(open, row, '[');
    pc::gotoxy(open + 1, row);
    pc::cputs(w.title);
    put_at(open + 1 + n, row, ']');
}

// Writes a label centred across the window's inner width on the given
// inner row; a label wider than the window is written whole, unpadded.
void write_centred(const Window& w, int inner_row, const char* label) {
    const int n = static_cast<int>(std::strlen(label));
    // An odd remainder puts the extra space on the left: 7 characters in width 54 get 24 spaces
    // before and 23 after. The padding covers the whole inner row, so an older label there
    // vanishes.
    const int after = (w.width - n) / 2;
    const int before = w.width - after - n;
    pc::gotoxy(w.x + 1, w.y + 1 + inner_row);
    put_spaces(before);
    pc::cputs(label);
    put_spaces(after);
}

// The attribute fill_window writes: with text colour 0 the blink bit of
// 16 * background + text colour comes out inverted.
std::uint8_t fill_attribute(const Window& w) {
    // Background 15 with text colour 0 gives 240 + 128 = 368, which the cast cuts to 112:
    // background 7 with the blink bit clear.
    int a = 16 * w.background + w.text_colour;
    if (w.text_colour == 0) a += 128;
    return static_cast<std::uint8_t>(a);
}

}  // namespace

void init_window(Window& window, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                 const char* title, const MenuItem* items, std::int16_t frame_colour, std::int16_t background,
                 std::int16_t text_colour) {
    window.x = x;
    window.y = y;
    window.width = width;
    window.height = height;
    // Only the pointers are kept, so the title and the list must outlive the window.
    window.title = title;
    window.items = items;
    window.first_visible = items;
    window.frame_colour = frame_colour;
    window.background = background;
    window.text_colour = text_colour;
    window.items_drawn = 0;
    window.current_row = 0;
    window.selected = 0;
}

void draw_frame(Window& window, std::int16_t colour) {
    if (colour != 0) window.frame_colour = colour;
    pc::textbackground(window.background);
    pc::textcolor(window.frame_colour);
    draw_border(window, window.y, corner_top_left, corner_top_right);
    for (int row = window.y + 1; row <= window.y + window.height; ++row) {
        put_at(window.x, row, line_vertical);
        put_at(window.x + window.width + 1, row, line_vertical);
    }
    draw_border(window, window.y + window.height + 1, corner_bottom_left, corner_bottom_right);
    if (window.title != nullptr && window.title[0] != '\0') draw_title(window);
}

void fill_window(const Window& window, std::uint8_t character) {
    const std::uint8_t attribute = fill_attribute(window);
    for (int row = window.y + 1; row <= window.y + window.height; ++row) {
        for (int col = window.x + 1; col <= window.x + window.width; ++col) {
            if (std::uint8_t* cell = cell_at(col, row)) {
                cell[0] = character;
                cell[1] = attribute;
            }
        }
    }
}

void draw_items(Window& window) {
    pc::textcolor(window.text_colour);
    pc::textbackground(window.background);
    window.items_drawn = 0;
    // Starting at first_visible keeps a scrolled list in place; an empty list leaves items_drawn
    // at 0.
    for (const MenuItem* item = window.first_visible;
         window.items_drawn < window.height && item->label[0] != '\0'; ++item) {
        write_centred(window, window.items_drawn, item->label);
        ++window.items_drawn;
    }
}

void highlight_item(const Window& window) {
    pc::textcolor(window.background);
    pc::textbackground(window.text_colour);
    // selected counts from items, current_row from first_visible: in a list scrolled by 2, row 3
    // shows entry 5.
    write_centred(window, window.current_row, window.items[window.selected].label);
}

// Call this before current_row or selected changes and before a scroll, or the swapped colours
// stay behind on the old row.
void unhighlight_item(const Window& window) {
    pc::textcolor(window.text_colour);
    pc::textbackground(window.background);
    write_centred(window, window.current_row, window.items[window.selected].label);
}

}  // namespace console
