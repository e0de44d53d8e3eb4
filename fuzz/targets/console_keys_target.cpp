// What the keyboard can feed the program: the whole program runs on the
// test machine with the input as the keys typed, a small board on drive D:
// for the "test" entry, and a line that answers every motion frame. It must
// end only through the exit command (exit code 0) or when the keys run out,
// keep the frames whole, show the pen position it keeps, and on exit leave
// the screen cleared and every heap block given back.
#include <cstdio>
#include <string>
#include <vector>

#include "console/main_program.h"
#include "fuzz_targets.h"
#include "pc/link_observer.h"
#include "pc/machine.h"
#include "plotter/link.h"
#include "test_machine.h"

namespace {

constexpr const char* board_path = "work/plotter/pcad/comm2_p.pdf";
constexpr const char* board_text =
    "{SUBCOMP\n{COMP_DEF R1206\n{PIN_DEF\n[Ly \"PIN\"]\n{P 1 A B {C -50 0}}\n{P 2 A B {C 50 0}}\n}\n}\n"
    "{I U1\n{Pl 1000 2000}\n{Ro 1}\n}\n}\n"
    "{ANNOTATE\n{R 0 0 400 300}\n}\n"
    "{NET_DEF\n{N GND\n[Ly \"SOLDER\"]\n{W 100 200 340 290}\n}\n}\n";

// The scripted keyboard's way of saying it has no keys left.
constexpr int keys_ran_out = 3;
constexpr std::uint8_t red_on_black = 0x04;

class WholeFrames : public pc::LinkObserver {
public:
    void byte_dropped(std::uint32_t, std::uint8_t) override { fuzz_check(false, "a byte was dropped"); }
    void reply_timed_out(std::uint32_t) override { fuzz_check(false, "a reply timed out"); }
};

void check_position_shown(const test::TestMachine& tm) {
    char shown[32];
    std::snprintf(shown, sizeof shown, console::position_line, plotter::pos_x, plotter::pos_y);
    fuzz_check(tm.text_at(1, 1, static_cast<int>(std::string(shown).size())) == shown,
               "the screen shows the pen position");
}

void check_shut_down(const test::TestMachine& tm) {
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            fuzz_check(tm.text_at(col, row, 1) == " " && tm.attr(col, row) == red_on_black,
                       "the exit leaves the screen cleared in red on black");
    fuzz_check(tm.machine.heap.blocks() == 0, "the exit gives back every block");
}

}  // namespace

int fuzz_console_keys(const std::uint8_t* data, std::size_t size) {
    test::TestMachine tm;
    WholeFrames frames;
    tm.machine.observer = &frames;
    tm.write_file(board_path, board_text);
    plotter::pos_x = 0;
    plotter::pos_y = 0;
    tm.keys.type(std::vector<std::uint8_t>(data, data + size));
    int exit_code = -1;
    try {
        exit_code = console::main_program();
    } catch (const pc::Halt& halt) {
        fuzz_check(halt.exit_code == keys_ran_out && tm.keys.empty(),
                   "the program ends only when the keys run out");
        check_position_shown(tm);
        tm.machine.observer = nullptr;
        return 0;
    }
    fuzz_check(exit_code == 0, "the exit command ends the program with code 0");
    check_shut_down(tm);
    tm.machine.observer = nullptr;
    return 0;
}
