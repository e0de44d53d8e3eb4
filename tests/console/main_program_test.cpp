// The whole program on the test machine: the start-up screen, every menu
// command's frames on the wire, the position line and the exit screen.
#include "console/main_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_save.h"
#include "frames.h"
#include "plotter/link.h"
#include "test_machine.h"

namespace {

// The frames in the text form of frames.h.
using Frames = std::vector<std::string>;

const std::string start = "start";
const std::string stop = "stop";  // the exit frame is the same
const std::string forward_40 = "F 40";
const std::string back_40 = "B 40";
const std::string back_80 = "B 80";
// Going to the origin sends a move for both axes even when the distance is zero, which is where
// this frame and "L 0" come from.
const std::string back_0 = "B 0";
const std::string left_40 = "L 40";
const std::string left_0 = "L 0";
const std::string right_40 = "R 40";
const std::string down_1 = "down 1";
const std::string up_1 = "up 1";
const std::string up_10 = "up 10";
const std::string free_pen = "free";

// A run of n horizontal double lines, as the screen shows them.
std::string lines(int n) {
    std::string out;
    // The line character is several bytes long in UTF-8, so it is appended as a string; the
    // std::string fill constructor repeats only a single char.
    for (int i = 0; i < n; ++i) out += "═";
    return out;
}

// Menu entries, top to bottom.
enum Entry {
    // The values serve as positions in the menu: choose() presses an arrow key once per step of
    // difference. The order must therefore match the menu list, whose labels
    // LabelsAreCentredAndTheFirstIsHighlighted checks on rows 5 to 16.
    origin,
    stop_entry,
    forward,
    back,
    right,
    left,
    up,
    down,
    free_entry,
    go_to_0,
    test_job,
    exit_entry
};

// Tests queue their keys first, through choose() or m.keys, and then call run() once. The program
// consumes the queue, and what it sent and drew is examined afterwards.
class MainProgram : public ::testing::Test {
protected:
    // Lies apart from 0, the code of a regular exit, so a test can tell the two endings apart.
    static constexpr int halted = -1;

    void SetUp() override {
        // The position lives outside the fixture and would otherwise carry over from the test
        // before, changing both the position line and the go to 0 frames.
        plotter::pos_x = 0;
        plotter::pos_y = 0;
    }
    // A run that ended because the keys ran out still holds the menu's buffer.
    void TearDown() override { console::restore_under(console::menu_window); }

    // Moves the highlight from where it is to the entry and presses Enter.
    void choose(Entry entry) {
        // A positive difference means down. From left (5) to forward (2) it is -3, so three
        // presses of up; choosing the same entry twice types only Enter.
        const int steps = entry - at_;
        m.keys.type_times(steps > 0 ? test::key_down : test::key_up, steps > 0 ? steps : -steps);
        m.keys.type(test::key_enter);
        // The menu keeps its highlight between commands, so the next choice has to count from
        // here. Keys typed directly through m.keys aren't tracked.
        at_ = entry;
    }

    // The exit code, or `halted` when the typed keys ran out first.
    int run() {
        // The menu loop returns only through the exit entry. Otherwise it asks for a key that
        // isn't there and the machine throws pc::Halt, which is the normal end of most tests here;
        // another exception would fail the test.
        try {
            return console::main_program();
        } catch (const pc::Halt&) {
            return halted;
        }
    }

    // What went out after the start frame.
    Frames sent_after_start() const {
        Frames frames = frames::decode(m.line.sent_bytes());
        EXPECT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), start);
        if (!frames.empty()) frames.erase(frames.begin());
        return frames;
    }

    // Sixteen columns hold a twelve-character position such as "x->40 y->-40" with its four
    // trailing blanks. After shorter texts the border shows through at the end.
    std::string position_line(int length = 16) const { return m.text_at(1, 1, length); }

    test::TestMachine m;

private:
    int at_ = origin;
};

// --- The start-up screen ---------------------------------------------------

class StartUpScreen : public MainProgram {
protected:
    void SetUp() override {
        MainProgram::SetUp();
        // With no keys typed the program draws its start-up screen and halts at the first key it
        // wants, so the tests see that screen untouched. ASSERT keeps the body from running if it
        // ended differently.
        ASSERT_EQ(run(), halted);
    }

    // Inside the menu's saved rectangle (frame plus shadow).
    static bool under_menu(int col, int row) { return col >= 13 && col <= 69 && row >= 4 && row <= 18; }
};

// The top border is read from column 14 because the position line covers the first 13 columns. The
// bottom border is read in two parts, 1 to 25 and 58 to 80, around the title.
TEST_F(StartUpScreen, BackdropIsLightShadeOnLightGreyInABlackFrame) {
    for (int row = 2; row <= 23; ++row)
        for (int col = 2; col <= 79; ++col) {
            if (under_menu(col, row)) continue;
            ASSERT_EQ(m.machine.screen.char_at(col, row), 176) << col << "," << row;
            ASSERT_EQ(m.attr(col, row), 112) << col << "," << row;
        }
    EXPECT_EQ(m.text_at(14, 1, 67), lines(66) + "╗");
    EXPECT_EQ(m.text_at(1, 2, 1), "║");
    EXPECT_EQ(m.text_at(80, 23, 1), "║");
    EXPECT_EQ(m.text_at(1, 24, 25), "╚" + lines(24));
    EXPECT_EQ(m.text_at(58, 24, 23), lines(22) + "╝");
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(m.attr(col, 1), 0x70) << col;
        EXPECT_EQ(m.attr(col, 24), 0x70) << col;
    }
    EXPECT_EQ(m.attr(1, 12), 0x70);
    EXPECT_EQ(m.attr(80, 12), 0x70);
}

TEST_F(StartUpScreen, ProgramTitleStandsInTheBackdropsBottomBorder) {
    // The title is centred without its brackets: 78 inner columns less 30 characters leave 48, so
    // 24 lines stand before "[" and only 22 after "]".
    EXPECT_EQ(m.text_at(26, 24, 32), "[Пpогpамма управления плоттером]");
}

// The window is 54 by 12 inside its border, which puts the frame on columns 13 and 68 and rows 4
// and 17.
TEST_F(StartUpScreen, MenuFrameIsRedOnBlackWithItsTitle) {
    EXPECT_EQ(m.text_at(13, 4, 56), "╔" + lines(54) + "╗");
    EXPECT_EQ(m.text_at(13, 17, 56), "╚" + lines(21) + "[Главное меню]" + lines(19) + "╝");
    for (int row = 5; row <= 16; ++row) {
        EXPECT_EQ(m.text_at(13, row, 1), "║") << row;
        EXPECT_EQ(m.text_at(68, row, 1), "║") << row;
        EXPECT_EQ(m.attr(13, row), 0x04) << row;
        EXPECT_EQ(m.attr(68, row), 0x04) << row;
    }
    for (int col = 13; col <= 68; ++col) {
        EXPECT_EQ(m.attr(col, 4), 0x04) << col;
        EXPECT_EQ(m.attr(col, 17), 0x04) << col;
    }
}

struct LabelRow {
    const char* label;
    // Blanks on either side of the label. With the label they add up to the 54 inner columns, and
    // an odd blank goes in front: "Go to 0" leaves 47, split 24 and 23.
    int before, after;
};

TEST_F(StartUpScreen, LabelsAreCentredAndTheFirstIsHighlighted) {
    const LabelRow rows[] = {
        {"Начало координат", 19, 19},
        {"Cтоп !", 24, 24},  // Latin C
        {"Главные направляющие - Вперед", 13, 12},
        {"Главные направляющие - Назад", 13, 13},
        {"Каретка - Вправо", 19, 19},
        {"Каретка - Влево", 20, 19},
        {"Каретка - Вверх", 20, 19},
        {"Каретка - Вниз", 20, 20},
        {"Каретка - свободно", 18, 18},
        {"Go to 0", 24, 23},
        {"test", 25, 25},
        {"Выход", 25, 24},
    };
    for (int i = 0; i < 12; ++i) {
        const int row = 5 + i;
        EXPECT_EQ(m.text_at(14, row, 54),
                  std::string(rows[i].before, ' ') + rows[i].label + std::string(rows[i].after, ' '))
            << row;
        for (int col = 14; col <= 67; ++col)
            ASSERT_EQ(m.attr(col, row), i == 0 ? 0x70 : 0x0F) << col << "," << row;
    }
}

// The shadow is the frame's outline moved one cell right and down, so it starts at row 5 and
// column 14. The backdrop character stays and only the attribute becomes 8, dark grey on black.
// The last two checks cover the corners it must leave out.
TEST_F(StartUpScreen, ShadowDarkensTheBackdropRightOfAndBelowTheMenu) {
    for (int row = 5; row <= 18; ++row) {
        EXPECT_EQ(m.machine.screen.char_at(69, row), 176) << row;
        EXPECT_EQ(m.attr(69, row), 8) << row;
    }
    for (int col = 14; col <= 69; ++col) {
        EXPECT_EQ(m.machine.screen.char_at(col, 18), 176) << col;
        EXPECT_EQ(m.attr(col, 18), 8) << col;
    }
    EXPECT_EQ(m.attr(69, 4), 112);
    EXPECT_EQ(m.attr(13, 18), 112);
}

TEST_F(StartUpScreen, PositionLineCoversTheTopBorderInItsColours) {
    // Nine characters of text and four blanks fill columns 1 to 13; column 14 already shows the
    // border again.
    EXPECT_EQ(m.text_at(1, 1, 14), "x->0 y->0    ═");
    for (int col = 1; col <= 13; ++col) EXPECT_EQ(m.attr(col, 1), 0x70) << col;
}

// The backdrop ends at row 24, so row 25 keeps blanks in attribute 0x0F.
TEST_F(StartUpScreen, BottomRowStaysBlankAndTheCursorIsHidden) {
    EXPECT_EQ(m.text_at(1, 25, 80), std::string(80, ' '));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(m.attr(col, 25), 0x0F) << col;
    EXPECT_FALSE(m.machine.screen.cursor_visible());
}

TEST_F(MainProgram, StartFrameFollowsTheUartSetUp) {
    // Recording has to be on before run(), since opening the port comes first.
    m.record_ports(true);
    ASSERT_EQ(run(), halted);
    struct Access {
        bool write;
        std::uint16_t port;
    };
    // These are registers of the PC UART at base 0x2F8. Base and base + 1 hold the baud divisor
    // only while line control (base + 3) selects it, which is why those two writes stand between
    // two writes to 0x2FB. Interrupt enable, modem control and a read of the data register follow.
    const Access uart_open[] = {{true, 0x2FB}, {true, 0x2F8}, {true, 0x2F9}, {true, 0x2FB},
                                {true, 0x2F9}, {true, 0x2FC}, {false, 0x2F8}};
    ASSERT_GT(m.port_log.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(m.port_log[i].write, uart_open[i].write) << i;
        EXPECT_EQ(m.port_log[i].port, uart_open[i].port) << i;
    }
    frames::Bytes first;
    // Starts behind the seven set-up accesses, because one of them also writes 0x2F8 and would be
    // taken for a frame byte. Accesses to other ports in between are skipped.
    for (std::size_t i = 7; i < m.port_log.size() && first.size() < wire::frame_size; ++i)
        if (m.port_log[i].write && m.port_log[i].port == 0x2F8) first.push_back(m.port_log[i].value);
    EXPECT_EQ(frames::text(first), start);
}

// --- Menu commands -----------------------------------------------------------

struct CommandCase {
    const char* name;
    Entry entry;
    Frames frames;
    const char* position;  // the position line afterwards, 16 columns
};

class MenuCommand : public MainProgram, public ::testing::WithParamInterface<CommandCase> {};

// Each case runs one command from a fresh program, so the expected position is the effect of that
// command alone.
TEST_P(MenuCommand, SendsItsFramesAndShowsThePosition) {
    choose(GetParam().entry);
    ASSERT_EQ(run(), halted);
    EXPECT_EQ(sent_after_start(), GetParam().frames);
    EXPECT_EQ(position_line(), GetParam().position);
}

// Forward and right count up in y and x, back and left count down. Carriage up, down and free send
// frames but leave the position as it was.
INSTANTIATE_TEST_SUITE_P(
    Entries, MenuCommand,
    ::testing::Values(
        CommandCase{"stop", stop_entry, {stop}, "x->0 y->0    ═══"},
        CommandCase{"rails_forward", forward, {forward_40}, "x->0 y->40    ══"},
        CommandCase{"rails_back", back, {back_40}, "x->0 y->-40    ═"},
        CommandCase{"carriage_right", right, {right_40}, "x->40 y->0    ══"},
        CommandCase{"carriage_left", left, {left_40}, "x->-40 y->0    ═"},
        CommandCase{"carriage_up", up, {up_1}, "x->0 y->0    ═══"},
        CommandCase{"carriage_down", down, {down_1}, "x->0 y->0    ═══"},
        CommandCase{"carriage_free", free_entry, {free_pen}, "x->0 y->0    ═══"},
        CommandCase{"origin_sends_nothing", origin, {}, "x->0 y->0    ═══"},
        CommandCase{"go_to_0_at_the_origin", go_to_0, {up_10, back_0, left_0, free_pen}, "x->0 y->0    ═══"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainProgram, GoToZeroFromMinus40Plus80GoesBackYThenRightX) {
    choose(left);
    choose(forward);
    choose(forward);
    // The moves before leave x at -40 and y at 80. The pen is raised first, then y is undone by 80
    // and x by 40, and the pen is freed last.
    choose(go_to_0);
    ASSERT_EQ(run(), halted);
    EXPECT_EQ(sent_after_start(),
              (Frames{left_40, forward_40, forward_40, up_10, back_80, right_40, free_pen}));
    EXPECT_EQ(position_line(), "x->0 y->0       ");  // covers the longer line before it
}

TEST_F(MainProgram, RightThenBackShowsXPlus40YMinus40) {
    choose(right);
    choose(back);
    ASSERT_EQ(run(), halted);
    EXPECT_EQ(sent_after_start(), (Frames{right_40, back_40}));
    EXPECT_EQ(position_line(), "x->40 y->-40    ");
}

TEST_F(MainProgram, OriginClearsThePositionWithoutTellingThePlotter) {
    choose(right);
    choose(forward);
    choose(origin);
    ASSERT_EQ(run(), halted);
    EXPECT_EQ(sent_after_start(), (Frames{right_40, forward_40}));
    // Only 13 columns are rewritten. The line before, "x->40 y->40" with four blanks, reached
    // column 15, so two more of its blanks remain before the border.
    EXPECT_EQ(position_line(), "x->0 y->0      ═");
}

// Four presses light row 5 + 4 = 9. Esc doesn't end the program: it goes back to waiting for a
// key, and so run() still reports halted.
TEST_F(MainProgram, EscSendsNothingAndKeepsTheSelection) {
    m.keys.type_times(test::key_down, 4);
    m.keys.type(test::key_esc);
    ASSERT_EQ(run(), halted);
    EXPECT_EQ(sent_after_start(), Frames{});
    EXPECT_EQ(m.attr(14, 9), 0x70);  // "Каретка - Вправо" still lit
    EXPECT_EQ(position_line(), "x->0 y->0    ═══");
}

TEST_F(MainProgram, EnterAfterEscRunsTheStillSelectedEntry) {
    m.keys.type_times(test::key_down, 4);
    m.keys.type(test::key_esc);
    m.keys.type(test::key_enter);
    ASSERT_EQ(run(), halted);
    // A selection reset by Esc would have run the first entry, which sends nothing.
    EXPECT_EQ(sent_after_start(), Frames{right_40});
}

TEST_F(MainProgram, AfterThePlotJobTheMenuTakesTheNextCommand) {
    choose(test_job);
    choose(right);
    ASSERT_EQ(run(), halted);
    const Frames frames = sent_after_start();
    ASSERT_FALSE(frames.empty());
    // Only the last frame is compared, so the test doesn't depend on what the plot job itself
    // sends.
    EXPECT_EQ(frames.back(), right_40);
}

// --- Exit --------------------------------------------------------------------

TEST_F(MainProgram, ExitClearsTheScreenRedOnBlackAndEndsWithZero) {
    choose(right);
    choose(exit_entry);
    EXPECT_EQ(run(), 0);
    // The exit entry sends the same frame as the stop entry before the program returns.
    EXPECT_EQ(sent_after_start(), (Frames{right_40, stop}));
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(m.machine.screen.char_at(col, row), ' ') << col << "," << row;
            ASSERT_EQ(m.attr(col, row), 0x04) << col << "," << row;
        }
    // The cursor is parked, hidden, at the start of the last row.
    EXPECT_EQ(m.machine.screen.cursor_col(), 1);
    EXPECT_EQ(m.machine.screen.cursor_row(), 25);
    EXPECT_FALSE(m.machine.screen.cursor_visible());
    EXPECT_EQ(m.machine.heap.blocks(), 0u);  // the menu's save buffer is released
}

TEST_F(MainProgram, ExitClosesTheUartAfterTheExitFrame) {
    m.record_ports(true);
    choose(exit_entry);
    EXPECT_EQ(run(), 0);
    ASSERT_GE(m.port_log.size(), 2u);
    // Zero in interrupt enable turns the UART's interrupts off, and zero in modem control drops
    // its output lines. As the last two accesses of the run they must come after the bytes of the
    // exit frame.
    const pc::PortAccess ier_off{true, 0x2F9, 0}, mcr_off{true, 0x2FC, 0};
    EXPECT_EQ(m.port_log[m.port_log.size() - 2], ier_off);
    EXPECT_EQ(m.port_log.back(), mcr_off);
}

}  // namespace
