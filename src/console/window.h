// Framed text windows on the 80x25 screen: frame and title, fill, and the
// window's menu list drawn as centred labels with the selection highlighted.
// Moving the selection is in menu_list.h, saving the screen under a window
// in screen_save.h.
#pragma once

#include <cstdint>

namespace console {

// One menu entry. A list ends with an entry whose label is empty; that
// entry needs no hotkey.
struct MenuItem {
    const char* label;
    // One character: the entry's command code.
    const char* hotkey;
};

// A framed window with its menu list and scroll state. The frame spans
// columns x to x + width + 1 and rows y to y + height + 1.
struct Window {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t frame_colour = 0;
    std::int16_t background = 0;
    std::int16_t text_colour = 0;
    // List rows written by the last draw_items.
    std::int16_t items_drawn = 0;
    const MenuItem* items = nullptr;
    // The entry on the first inner row.
    const MenuItem* first_visible = nullptr;
    const char* title = nullptr;
    // 0-based inner row of the selection; selected = index of first_visible + current_row.
    std::int16_t current_row = 0;
    std::int16_t selected = 0;
    // The screen under frame and shadow, held from save_under to restore_under;
    // null while nothing is saved.
    std::uint8_t* save_buffer = nullptr;
};

// Colours of the text screen that the program names.
inline constexpr std::int16_t black = 0;
inline constexpr std::int16_t red = 4;
inline constexpr std::int16_t dark_grey = 8;
inline constexpr std::int16_t white = 15;

void init_window(Window& window, std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                 const char* title, const MenuItem* items, std::int16_t frame_colour, std::int16_t background,
                 std::int16_t text_colour);

// Draws the double-line frame with the title in brackets in its bottom
// border. A non-zero colour replaces frame_colour for good.
void draw_frame(Window& window, std::int16_t colour);

// Fills every inner cell with the character, straight into the text buffer.
void fill_window(const Window& window, std::uint8_t character);

// Writes the list, centred one entry a row, from first_visible down.
void draw_items(Window& window);

// Rewrite the selected entry's row in swapped or in normal colours.
void highlight_item(const Window& window);
void unhighlight_item(const Window& window);

}  // namespace console
