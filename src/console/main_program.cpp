#include "console/main_program.h"

#include "console/commands.h"
#include "console/main_menu.h"
#include "console/menu_list.h"
#include "console/screen_save.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "plotter/link.h"

namespace console {

using pc::operator""_cp866;

Window screen_window;
Window menu_window;
bool running = false;

namespace {

// A cursor whose start scan line lies below the character cell shows nowhere.
constexpr std::uint8_t hidden_cursor_start = 20;
// The end line is left as a colour adapter normally has it.
constexpr std::uint8_t normal_cursor_end = 7;
constexpr std::uint8_t fill_light_shade = 176;
constexpr std::uint8_t fill_space = ' ';
constexpr int last_row = 25;

// The backdrop has a list that is never drawn: only the terminator.
constexpr MenuItem no_items[] = {{"", nullptr}};

void clear_screen(int background, int text_colour) {
    pc::textbackground(background);
    pc::textcolor(text_colour);
    pc::clrscr();
}

// The backdrop fills rows 1 to 24; row 25 stays blank. The 2nd and 5th
// letters of its title are the Latin small p.
void show_backdrop() {
    init_window(screen_window, 1, 1, 78, 22, "Пpогpамма управления плоттером"_cp866, no_items, black, white,
                black);
    draw_frame(screen_window, 0);
    fill_window(screen_window, fill_light_shade);
}

void show_main_menu() {
    init_window(menu_window, 13, 4, 54, 12, "Главное меню"_cp866, main_menu, red, black, white);
    save_under(menu_window);
    draw_frame(menu_window, 0);
    fill_window(menu_window, fill_space);
    draw_items(menu_window);
    highlight_item(menu_window);
}

void start_up() {
    clear_screen(black, white);
    pc::set_cursor_type(hidden_cursor_start, normal_cursor_end);
    show_backdrop();
    show_main_menu();
    plotter::uart_open();
    plotter::send_frame(plotter::start_frame);
    running = true;
}

// Through the standard output, so that the line takes the colours of the
// backdrop's top border that it covers.
void show_position() {
    pc::gotoxy(1, 1);
    pc::printf(position_line, plotter::pos_x, plotter::pos_y);
}

// The screen under the menu is already back (the exit command restored it).
void shut_down() {
    plotter::send_frame(plotter::exit_frame);
    plotter::uart_close();
    clear_screen(black, red);
    pc::gotoxy(1, last_row);
}

}  // namespace

int main_program() {
    start_up();
    while (running) {
        show_position();
        run_command(run_menu(menu_window));
    }
    shut_down();
    return 0;
}

}  // namespace console
