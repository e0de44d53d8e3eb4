#include "console/menu_list.h"

#include "console/screen_save.h"
#include "pc/keyboard.h"

namespace console {

namespace {

constexpr signed char key_enter = 13;
constexpr signed char key_esc = 27;
// Scan codes of the arrow keys; the keyboard sends 0 before each, and the
// capital letters with the same codes ("H", "P") move the selection too.
constexpr signed char key_up = 72;
constexpr signed char key_down = 80;
// What run_menu answers when nothing was chosen.
constexpr char no_choice = '=';

}  // namespace

void select_next(Window& window) {
    // Nothing drawn, nothing to move through (and no entry after the end).
    if (window.items_drawn == 0) return;
    if (window.current_row == window.items_drawn - 1) {
        if (window.first_visible[window.current_row + 1].label[0] == '\0') return;
        unhighlight_item(window);
        ++window.selected;
        ++window.first_visible;
        scroll_items_up(window);
        highlight_item(window);
        return;
    }
    unhighlight_item(window);
    ++window.current_row;
    ++window.selected;
    highlight_item(window);
}

void select_prev(Window& window) {
    if (window.current_row != 0) {
        unhighlight_item(window);
        --window.current_row;
        --window.selected;
        highlight_item(window);
        return;
    }
    if (window.first_visible == window.items) return;
    unhighlight_item(window);
    --window.selected;
    --window.first_visible;
    scroll_items_down(window);
    highlight_item(window);
}

char run_menu(Window& window) {
    for (;;) {
        const auto key = static_cast<signed char>(pc::getch());
        if (key == key_enter) {
            // The terminator (selected only in an empty list) has no hotkey.
            const char* hotkey = window.items[window.selected].hotkey;
            return hotkey != nullptr ? hotkey[0] : no_choice;
        }
        if (key == key_esc) return no_choice;
        if (key == key_up) select_prev(window);
        if (key == key_down) select_next(window);
    }
}

}  // namespace console
