#include "console/screen_save.h"

#include <cstring>

#include "console/text_cells.h"
#include "pc/heap.h"

namespace console {

namespace {

// Room the save buffer keeps beyond the saved cells.
constexpr std::uint16_t spare_bytes = 200;
constexpr std::uint8_t shadow_attribute = dark_grey;  // dark grey on black

// The saved rectangle: frame plus the shadow's column and row.
int saved_cols(const Window& w) { return w.width + 3; }
int saved_rows(const Window& w) { return w.height + 3; }

// The saved cell (col, row) of the rectangle in the buffer.
std::uint8_t* saved_cell(const Window& w, int col, int row) {
    return w.save_buffer + ((row - w.y) * saved_cols(w) + (col - w.x)) * 2;
}

// Calls copy(screen cell, saved cell) for every on-screen cell of the saved
// rectangle, rows top to bottom, columns left to right.
template <typename Copy>
void each_saved_cell(const Window& w, Copy copy) {
    for (int row = w.y; row < w.y + saved_rows(w); ++row)
        for (int col = w.x; col < w.x + saved_cols(w); ++col)
            if (std::uint8_t* cell = cell_at(col, row)) copy(cell, saved_cell(w, col, row));
}

void shade(int col, int row) {
    if (std::uint8_t* cell = cell_at(col, row)) cell[1] = shadow_attribute;
}

// One column right of the frame and one row below it; the rectangle's
// top-right and bottom-left cells stay as they were.
void paint_shadow(const Window& w) {
    const int col = w.x + w.width + 2;
    const int row = w.y + w.height + 2;
    for (int r = w.y + 1; r <= row; ++r) shade(col, r);
    for (int c = col; c >= w.x + 1; --c) shade(c, row);
}

// Copies the width inner cells of row `from` onto row `to`.
void copy_inner_row(const Window& w, int from, int to) {
    for (int col = w.x + 1; col <= w.x + w.width; ++col) {
        const std::uint8_t* src = cell_at(col, from);
        std::uint8_t* dst = cell_at(col, to);
        if (src != nullptr && dst != nullptr) std::memcpy(dst, src, 2);
    }
}

}  // namespace

void save_under(Window& window) {
    // The buffer size in 16-bit arithmetic, as the PC's heap takes it; a
    // rectangle too large for that (far beyond the screen) is not saved.
    const int cells_bytes = saved_cols(window) * saved_rows(window) * 2;
    const auto bytes = static_cast<std::uint16_t>(cells_bytes + spare_bytes);
    window.save_buffer = nullptr;
    if (cells_bytes + spare_bytes != bytes) return;
    // Without a buffer the window shows without its shadow, and
    // restore_under then has nothing to put back.
    window.save_buffer = static_cast<std::uint8_t*>(pc::malloc(bytes));
    if (window.save_buffer == nullptr) return;
    std::memset(window.save_buffer, 0, bytes);
    each_saved_cell(window,
                    [](const std::uint8_t* cell, std::uint8_t* saved) { std::memcpy(saved, cell, 2); });
    paint_shadow(window);
}

void restore_under(Window& window) {
    if (window.save_buffer == nullptr) return;
    // The copy is wiped as it goes back, before the block is released.
    each_saved_cell(window, [](std::uint8_t* cell, std::uint8_t* saved) {
        std::memcpy(cell, saved, 2);
        std::memset(saved, 0, 2);
    });
    pc::free(window.save_buffer);
    // Forgotten at once, so that a second restore cannot free it again.
    window.save_buffer = nullptr;
}

void scroll_items_up(const Window& window) {
    for (int row = window.y + 1; row <= window.y + window.height - 1; ++row)
        copy_inner_row(window, row + 1, row);
}

void scroll_items_down(const Window& window) {
    for (int row = window.y + window.height; row >= window.y + 2; --row) copy_inner_row(window, row - 1, row);
}

}  // namespace console
