#include "console/commands.h"

#include <array>

#include "board/plot_job.h"
#include "console/main_program.h"
#include "console/screen_save.h"
#include "pc/host_turn.h"
#include "pc/machine.h"
#include "plotter/link.h"

namespace console {

namespace {

// The pen is lifted this far before it travels back to the origin.
constexpr std::int16_t origin_lift_steps = 10;

void rails_forward_jog() { plotter::rails_forward(plotter::jog_steps, plotter::speed); }
void rails_back_jog() { plotter::rails_back(plotter::jog_steps, plotter::speed); }
void carriage_right_jog() { plotter::carriage_right(plotter::jog_steps, plotter::speed); }
void carriage_left_jog() { plotter::carriage_left(plotter::jog_steps, plotter::speed); }
void carriage_up_lift() { plotter::carriage_up(plotter::lift_steps, plotter::speed); }
void carriage_down_lift() { plotter::carriage_down(plotter::lift_steps, plotter::speed); }

// Declares the current point the origin; the plotter is not told.
void set_origin() {
    plotter::pos_x = 0;
    plotter::pos_y = 0;
}

void exit_program() {
    restore_under(menu_window);
    running = false;
}

using Command = void (*)();

// The command of each code from '0' to 'B', indexed by code - '0'; the
// codes between '9' and 'A' have none.
constexpr std::array<Command, 19> command_table = {
    plotter::stop_motion,    // '0'
    rails_forward_jog,       // '1'
    rails_back_jog,          // '2'
    carriage_right_jog,      // '3'
    carriage_left_jog,       // '4'
    exit_program,            // '5'
    carriage_up_lift,        // '6'
    carriage_down_lift,      // '7'
    board::plot_job,         // '8'
    plotter::carriage_free,  // '9'
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,       // ':' to '@'
    set_origin,    // 'A'
    go_to_origin,  // 'B'
};

}  // namespace

void run_command(char code) {
    const int index = static_cast<signed char>(code) - '0';
    if (index < 0 || index >= static_cast<int>(command_table.size())) return;
    Command command = command_table[index];
    if (!command) return;
    // The operator may end a paused command: the program is back at its menu
    // with the position as the frames answered so far left it.
    try {
        pc::CommandScope scope;
        command();
    } catch (const pc::CommandAborted&) {
    }
}

void go_to_origin() {
    plotter::carriage_up(origin_lift_steps, plotter::speed);
    if (plotter::pos_y >= 0)
        plotter::rails_back(plotter::pos_y, plotter::speed);
    else
        plotter::rails_forward(static_cast<std::int16_t>(-plotter::pos_y), plotter::speed);
    if (plotter::pos_x >= 0)
        plotter::carriage_left(plotter::pos_x, plotter::speed);
    else
        plotter::carriage_right(static_cast<std::int16_t>(-plotter::pos_x), plotter::speed);
    plotter::carriage_free();
}

}  // namespace console
