// Windows and the menu list on the test machine's screen: frames, titles,
// fill, centred labels, selection and scrolling, keys, save and restore.
#include "console/window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/main_menu.h"
#include "console/menu_list.h"
#include "console/screen_save.h"
#include "pc/cp866.h"
#include "test_machine.h"

namespace {

using console::MenuItem;
using console::Window;
using pc::operator""_cp866;

using Video = std::array<std::uint8_t, pc::video_bytes>;

std::string spaces(int n) { return std::string(n, ' '); }

class WindowTest : public ::testing::Test {
protected:
    // Returns a copy, so a test can keep it as a snapshot and compare it with the screen later.
    Video video() const { return m.machine.screen.video(); }

    // Shows a menu as a program would: frame, blank fill, list, selection.
    void show(Window& w) {
        // The order matters: the fill overwrites the whole interior and would erase labels drawn
        // earlier, and the highlight comes last so that its colours remain on the selected row.
        console::draw_frame(w, 0);
        console::fill_window(w, ' ');
        console::draw_items(w);
        console::highlight_item(w);
    }

    // Fills the whole screen with distinct characters and attributes.
    void pattern_screen() {
        auto& cells = m.machine.screen.video();
        // The row term makes a cell differ from the one above it by more than the column pattern:
        // one row further is 160 * 7 + 1 = 1121, which is 97 in a byte. A copy shifted by a column
        // or a row therefore shows up.
        for (int i = 0; i < pc::video_bytes; ++i) cells[i] = static_cast<std::uint8_t>(i * 7 + i / 160);
    }

    test::TestMachine m;
};

// --- Frame and title -----------------------------------------------------

struct TitleCase {
    const char* name;
    int x, width;
    const char* title;  // ASCII, so that its length is its width on screen
    int open_col;       // where "[" lands
};

class TitlePlacement : public WindowTest, public ::testing::WithParamInterface<TitleCase> {};

// The bracket lands at x + 1 + (width - title length) / 2, so the title is centred without
// counting its brackets.
TEST_P(TitlePlacement, BracketedTitleStandsInTheBottomBorder) {
    const TitleCase& c = GetParam();
    Window w;
    // Top row 3 and height 4 put the bottom border on row 3 + 4 + 1 = 8. Frame colour 2 on
    // background 1 gives the attribute 0x12.
    console::init_window(w, c.x, 3, c.width, 4, c.title, nullptr, 2, 1, 7);
    console::draw_frame(w, 0);
    const int n = static_cast<int>(std::string(c.title).size());
    EXPECT_EQ(m.text_at(c.open_col, 8, n + 2), std::string("[").append(c.title).append("]"));
    for (int col = c.open_col; col < c.open_col + n + 2; ++col) EXPECT_EQ(m.attr(col, 8), 0x12) << col;
}

// For the odd gap, (10 - 3) / 2 = 3 and the bracket stands at 10 + 1 + 3 = 14. For the title wider
// than the window, (3 - 8) / 2 is -2 in C++, giving column 9; rounding down would give 8.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitlePlacement,
    ::testing::Values(TitleCase{"even_gap", 13, 54, "Main menu 12", 35},  // as "Главное меню"
                      TitleCase{"odd_gap", 10, 10, "abc", 14},
                      TitleCase{"wider_than_window_truncates_toward_zero", 10, 3, "abcdefgh", 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, MainMenuTitleSitsInColumns35To48OfRow17) {
    Window w;
    // The title is converted to one byte per character before its length is used. In UTF-8 the
    // Cyrillic letters take two bytes, which would shift the centring. Here (54 - 12) / 2 = 21
    // puts the bracket in column 13 + 1 + 21 = 35.
    console::init_window(w, 13, 4, 54, 12, "Главное меню"_cp866, console::main_menu, 4, 0, 15);
    console::draw_frame(w, 0);
    EXPECT_EQ(m.text_at(35, 17, 14), "[Главное меню]");
    EXPECT_EQ(m.text_at(34, 17, 1), "═");
    EXPECT_EQ(m.text_at(49, 17, 1), "═");
}

// Width and height count the interior only: x 5 with width 3 has its right border in column 9, and
// y 2 with height 2 its bottom border in row 5. The patterned background shows whether drawing the
// frame disturbs a cell inside.
TEST_F(WindowTest, FrameUsesDoubleLinesAndLeavesTheInteriorAlone) {
    pattern_screen();
    const Video before = video();
    Window w;
    console::init_window(w, 5, 2, 3, 2, "", nullptr, 4, 0, 15);
    console::draw_frame(w, 0);
    EXPECT_EQ(m.text_at(5, 2, 5), "╔═══╗");
    EXPECT_EQ(m.text_at(5, 3, 1), "║");
    EXPECT_EQ(m.text_at(9, 4, 1), "║");
    EXPECT_EQ(m.text_at(5, 5, 5), "╚═══╝");  // an empty title draws no brackets
    for (int col = 5; col <= 9; ++col) EXPECT_EQ(m.attr(col, 5), 0x04);
    const Video now = video();
    for (int row = 3; row <= 4; ++row)
        for (int col = 6; col <= 8; ++col) {
            // A cell takes two bytes, character then attribute, and a row 160 bytes. Column 6 of
            // row 3 is at 2 * 160 + 5 * 2 = 330.
            const int at = (row - 1) * 160 + (col - 1) * 2;
            EXPECT_EQ(now[at], before[at]);
            EXPECT_EQ(now[at + 1], before[at + 1]);
        }
}

// A zero colour means the one stored in the window. A non-zero one is stored before drawing, so
// the second call with 0 still draws in colour 2.
TEST_F(WindowTest, NonZeroColourReplacesTheFrameColourForGood) {
    Window w;
    console::init_window(w, 5, 2, 3, 2, "", nullptr, 4, 0, 15);
    console::draw_frame(w, 2);
    console::draw_frame(w, 0);
    EXPECT_EQ(w.frame_colour, 2);
    EXPECT_EQ(m.attr(5, 2), 0x02);
}

// --- Fill ------------------------------------------------------------------

struct FillCase {
    // Colours as passed to init_window, with the attribute byte expected on screen. That byte
    // isn't simply background * 16 + text: 15 and 0 give 112 where the plain sum is 240, and 1 and
    // 0 give 144, which is 16 with the top bit set.
    std::int16_t background, text_colour;
    std::uint8_t attribute;
};

class FillAttribute : public WindowTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillAttribute, EveryInnerCellGetsCharacterAndAttribute) {
    const FillCase& c = GetParam();
    const Video before = video();
    Window w;
    // At x 2, y 2 with width 4 and height 3 the interior is columns 3 to 6 and rows 3 to 5. The
    // loops go one cell further out than the border and expect those cells unchanged, since
    // fill_window draws no frame.
    console::init_window(w, 2, 2, 4, 3, "", nullptr, 4, c.background, c.text_colour);
    console::fill_window(w, 176);
    for (int row = 1; row <= 6; ++row)
        for (int col = 1; col <= 7; ++col) {
            const bool inner = row >= 3 && row <= 5 && col >= 3 && col <= 6;
            const int at = (row - 1) * 160 + (col - 1) * 2;
            EXPECT_EQ(m.machine.screen.char_at(col, row), inner ? 176 : before[at]) << col << "," << row;
            EXPECT_EQ(m.attr(col, row), inner ? c.attribute : before[at + 1]) << col << "," << row;
        }
}

INSTANTIATE_TEST_SUITE_P(Colours, FillAttribute,
                         ::testing::Values(FillCase{15, 0, 112}, FillCase{0, 15, 15}, FillCase{1, 0, 144}));

TEST_F(WindowTest, FillOfAWindowPastTheScreenEdgeStaysOnTheScreen) {
    const Video before = video();
    Window w;
    // The interior would span columns 76 to 85 and rows 23 to 27. Only columns 76 to 80 and rows
    // 23 to 25 exist, so the fill has to clip in both directions.
    console::init_window(w, 75, 22, 10, 5, "", nullptr, 4, 0, 15);
    console::fill_window(w, 'x');
    EXPECT_EQ(m.text_at(76, 23, 5), "xxxxx");
    EXPECT_EQ(m.text_at(76, 25, 5), "xxxxx");
    // Nothing wraps into the start of the next row.
    for (int row = 23; row <= 25; ++row) EXPECT_EQ(m.machine.screen.char_at(1, row), before[(row - 1) * 160]);
}

// --- Labels ------------------------------------------------------------------

const MenuItem padding_list[] = {
    {"Каретка - Влево"_cp866, "4"},
    {"Начало координат"_cp866, "A"},
    {"", nullptr},
};

// The first label has 15 characters in 54 columns, leaving 39 blanks split 20 and 19. The entry
// with the empty label ends the list and isn't counted, hence two items drawn.
TEST_F(WindowTest, LabelsAreCentredWithTheOddSpaceBefore) {
    Window w;
    console::init_window(w, 13, 4, 54, 12, "", padding_list, 4, 0, 15);
    show(w);
    EXPECT_EQ(w.items_drawn, 2);
    EXPECT_EQ(m.text_at(14, 5, 54), spaces(20) + "Каретка - Влево" + spaces(19));
    EXPECT_EQ(m.text_at(14, 6, 54), spaces(19) + "Начало координат" + spaces(19));
    // The highlighted row takes the swapped colours across the whole width.
    for (int col = 14; col <= 67; ++col) {
        EXPECT_EQ(m.attr(col, 5), 0x70) << col;
        EXPECT_EQ(m.attr(col, 6), 0x0F) << col;
    }
}

// The label is longer than the ten columns it gets in the test below. The empty label marks the
// end of the list.
const MenuItem long_list[] = {{"fourteen chars", "a"}, {"", nullptr}};

TEST_F(WindowTest, LabelWiderThanTheWindowRunsOverTheRightBorder) {
    const Video before = video();
    Window w;
    // The interior is columns 11 to 20. The label starts at 11 without blanks in front and ends at
    // 24, covering the border in 21; column 25 must keep its old contents.
    console::init_window(w, 10, 2, 10, 3, "", long_list, 4, 0, 15);
    console::draw_frame(w, 0);
    console::fill_window(w, '.');
    console::draw_items(w);
    EXPECT_EQ(m.text_at(10, 3, 15), "║fourteen chars");  // over the border at column 21
    EXPECT_EQ(m.text_at(10, 4, 12), "║..........║");
    EXPECT_EQ(m.machine.screen.char_at(25, 3), before[2 * 160 + 24 * 2]);  // no padding after it
}

TEST_F(WindowTest, EmptyListDrawsNothing) {
    const MenuItem empty[] = {{"", nullptr}};
    Window w;
    console::init_window(w, 10, 2, 10, 3, "", empty, 4, 0, 15);
    // Taken after init_window, so the comparison covers draw_items alone.
    const Video before = video();
    console::draw_items(w);
    EXPECT_EQ(w.items_drawn, 0);
    EXPECT_EQ(video(), before);
}

// With no entry to select, the arrows must leave the screen as it is, and Enter returns '=', the
// same answer as Esc, so a caller needs no separate case.
TEST_F(WindowTest, EmptyListMenuNeitherMovesNorCrashesAndEnterChoosesNothing) {
    const MenuItem empty[] = {{"", nullptr}};
    Window w;
    console::init_window(w, 10, 2, 10, 3, "", empty, 4, 0, 15);
    show(w);
    const Video before = video();
    m.keys.type(test::key_down);
    m.keys.type(test::key_up);
    m.keys.type(test::key_enter);
    EXPECT_EQ(console::run_menu(w), '=');
    EXPECT_EQ(video(), before);
}

// The second string is the hotkey; run_menu answers with its character when the entry is chosen by
// Enter.
const MenuItem three_list[] = {{"first", "a"}, {"second", "b"}, {"third", "c"}, {"", nullptr}};

// Five rows for three entries leave rows 6 and 7 with the fill character. Five presses of down are
// more than the list is long, and the selection stops at the third entry instead of entering the
// empty rows.
TEST_F(WindowTest, ShortListLeavesTheRowsBelowAsFilledAndStopsAtItsEnd) {
    Window w;
    console::init_window(w, 10, 2, 8, 5, "", three_list, 4, 0, 15);
    console::draw_frame(w, 0);
    console::fill_window(w, '.');
    console::draw_items(w);
    console::highlight_item(w);
    EXPECT_EQ(m.text_at(11, 5, 8), "  third ");
    EXPECT_EQ(m.text_at(11, 6, 8), "........");
    EXPECT_EQ(m.text_at(11, 7, 8), "........");
    m.keys.type_times(test::key_down, 5);
    m.keys.type(test::key_enter);
    EXPECT_EQ(console::run_menu(w), 'c');
    EXPECT_EQ(m.attr(11, 5), 0x70);  // the last entry stays selected
    EXPECT_EQ(m.text_at(11, 6, 8), "........");
}

// --- Selection, scrolling and keys ---------------------------------------

TEST_F(WindowTest, TwelveEntriesInTwelveRowsNeverScroll) {
    Window w;
    console::init_window(w, 13, 4, 54, 12, "", console::main_menu, 4, 0, 15);
    show(w);
    const Video at_top = video();
    // Up on the first entry must not redraw anything differently, nor must the twelfth press of
    // down further on, because the list fits the window exactly.
    console::select_prev(w);
    EXPECT_EQ(video(), at_top);
    // Eleven steps lead from index 0 to 11, the last entry, in row 5 + 11 = 16.
    for (int i = 0; i < 11; ++i) console::select_next(w);
    const Video at_bottom = video();
    console::select_next(w);
    EXPECT_EQ(video(), at_bottom);
    EXPECT_EQ(w.selected, 11);
    EXPECT_EQ(m.text_at(14, 5, 54), spaces(19) + "Начало координат" + spaces(19));
    EXPECT_EQ(m.text_at(14, 16, 54), spaces(25) + "Выход" + spaces(24));
    EXPECT_EQ(m.attr(14, 16), 0x70);
    EXPECT_EQ(m.attr(14, 5), 0x0F);
}

// Two-character labels in a window four wide get one blank on each side, the form expect_rows
// compares with.
const MenuItem five_list[] = {{"e0", "0"}, {"e1", "1"}, {"e2", "2"}, {"e3", "3"}, {"e4", "4"}, {"", nullptr}};

// Shows five entries through three rows, so that the selected entry and the lit row can differ:
// selected counts in the list, current_row within the window.
class ScrollingList : public WindowTest {
protected:
    void SetUp() override {
        console::init_window(w, 10, 2, 4, 3, "", five_list, 4, 0, 15);
        show(w);
    }

    // The three inner rows' labels, and which row shows highlighted.
    void expect_rows(const char* r0, const char* r1, const char* r2, int lit_row) {
        const char* rows[] = {r0, r1, r2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m.text_at(11, 3 + i, 4), std::string(" ") + rows[i] + " ") << "row " << i;
            // Checks all three rows, so a highlight left behind after a scroll is caught as well
            // as a missing one.
            EXPECT_EQ(m.attr(11, 3 + i), i == lit_row ? 0x70 : 0x0F) << "row " << i;
        }
    }

    Window w;
};

TEST_F(ScrollingList, DownPastTheLastRowMovesTheListUp) {
    // Two presses reach the bottom row; the third keeps the highlight there and shifts the labels
    // up by one, so entry 3 is lit in row index 2.
    m.keys.type_times(test::key_down, 3);
    m.keys.type(test::key_enter);
    EXPECT_EQ(console::run_menu(w), '3');
    expect_rows("e1", "e2", "e3", 2);
    EXPECT_EQ(w.current_row, 2);
}

TEST_F(ScrollingList, DownAtTheEndOfTheListDoesNothing) {
    m.keys.type_times(test::key_down, 4);
    // Esc ends the first run_menu so that the screen can be captured at the end of the list. The
    // selection is kept in the window, and the second call carries on from it.
    m.keys.type(test::key_esc);
    console::run_menu(w);
    const Video at_end = video();
    m.keys.type(test::key_down);
    m.keys.type(test::key_enter);
    EXPECT_EQ(console::run_menu(w), '4');
    EXPECT_EQ(video(), at_end);
    expect_rows("e2", "e3", "e4", 2);
}

TEST_F(ScrollingList, UpOnTheFirstRowWithEntriesAboveMovesTheListDown) {
    m.keys.type_times(test::key_down, 4);  // e2 e3 [e4]
    // The first two presses only move the highlight from the bottom row to the top one, to e2. The
    // third finds e1 above the window and shifts the labels down.
    m.keys.type_times(test::key_up, 3);    // [e1] e2 e3
    m.keys.type(test::key_enter);
    EXPECT_EQ(console::run_menu(w), '1');
    expect_rows("e1", "e2", "e3", 0);
    EXPECT_EQ(w.current_row, 0);
    EXPECT_EQ(w.selected, 1);
}

struct KeyCase {
    const char* name;
    // The bytes as the keyboard delivers them. An arrow key is a zero followed by its scan code,
    // 72 for up and 80 for down.
    std::vector<std::uint8_t> key;
    char chosen;  // from the second entry of three
};

class MenuKey : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

// The first press of down puts the selection on "b", so there is room to move either way: 'a'
// means the key went up, 'c' down and 'b' that it was ignored.
TEST_P(MenuKey, MovesTheSelectionOrNot) {
    Window w;
    console::init_window(w, 10, 2, 8, 3, "", three_list, 4, 0, 15);
    show(w);
    m.keys.type(test::key_down);
    m.keys.type(GetParam().key);
    m.keys.type(test::key_enter);
    EXPECT_EQ(console::run_menu(w), GetParam().chosen);
}

// 'H' and 'P' have the character codes 72 and 80, equal to the arrows' scan codes, and move the
// selection just as the arrows do. The small letters have other codes and do nothing. A hotkey
// letter doesn't select its entry either.
INSTANTIATE_TEST_SUITE_P(Keys, MenuKey,
                         ::testing::Values(KeyCase{"up_arrow", {0, 72}, 'a'},
                                           KeyCase{"capital_H", {'H'}, 'a'}, KeyCase{"small_h", {'h'}, 'b'},
                                           KeyCase{"down_arrow", {0, 80}, 'c'},
                                           KeyCase{"capital_P", {'P'}, 'c'}, KeyCase{"small_p", {'p'}, 'b'},
                                           KeyCase{"hotkey_letter", {'a'}, 'b'},
                                           KeyCase{"high_byte", {200}, 'b'}),
                         [](const auto& info) { return std::string(info.param.name); });

// '=' stands for no choice. The second call answers 'b' without another arrow key, which shows
// that the selection survived.
TEST_F(WindowTest, EscAnswersEqualsAndKeepsTheSelection) {
    Window w;
    console::init_window(w, 10, 2, 8, 3, "", three_list, 4, 0, 15);
    show(w);
    m.keys.type(test::key_down);
    m.keys.type(test::key_esc);
    EXPECT_EQ(console::run_menu(w), '=');
    EXPECT_EQ(m.attr(11, 4), 0x70);
    m.keys.type(test::key_enter);
    EXPECT_EQ(console::run_menu(w), 'b');
}

// --- Save, shadow and restore --------------------------------------------

class SaveUnder : public WindowTest {
protected:
    void SetUp() override {
        pattern_screen();
        // Captured before a window is drawn; the restore tests compare the whole screen with it.
        original = video();
        console::init_window(w, 13, 4, 54, 12, "Главное меню"_cp866, console::main_menu, 4, 0, 15);
    }

    Window w;
    Video original;
};

TEST_F(SaveUnder, ShadowDarkensTheCellsRightOfAndBelowTheFrameKeepingTheirCharacters) {
    console::save_under(w);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            const int at = (row - 1) * 160 + (col - 1) * 2;
            // For a frame on columns 13 to 68 and rows 4 to 17 the shadow is column 69 from row 5
            // and row 18 from column 14, both ending in the corner cell (69, 18).
            const bool shadow = (col == 69 && row >= 5 && row <= 18) || (row == 18 && col >= 14 && col <= 69);
            EXPECT_EQ(m.machine.screen.char_at(col, row), original[at]) << col << "," << row;
            EXPECT_EQ(m.attr(col, row), shadow ? 8 : original[at + 1]) << col << "," << row;
        }
    // Pins the exact size of the save buffer. The heap limits in the short-of-memory cases are
    // built on the same number and have to change with it.
    EXPECT_EQ(m.machine.heap.in_use(), 1910u);
    console::restore_under(w);
}

TEST_F(SaveUnder, RestoreBringsBackEveryCellAndReleasesTheBuffer) {
    console::save_under(w);
    show(w);
    // Moves the highlight first, so the screen to be undone holds more than the freshly drawn
    // window.
    console::select_next(w);
    console::restore_under(w);
    EXPECT_EQ(video(), original);
    EXPECT_EQ(m.machine.heap.blocks(), 0u);
}

TEST_F(SaveUnder, SecondRestoreChangesNothing) {
    console::save_under(w);
    console::restore_under(w);
    // Marks a cell inside the former window, row 5 and column 20. If the second restore wrote the
    // saved cells again, the mark would be lost.
    m.machine.screen.video()[(5 - 1) * 160 + (20 - 1) * 2] = '#';
    const Video after_first = video();
    console::restore_under(w);
    EXPECT_EQ(video(), after_first);
    EXPECT_EQ(m.machine.heap.blocks(), 0u);
}

struct ShortHeapCase {
    const char* name;
    std::size_t limit;
    bool saved;
};

class SaveUnderShortOfMemory : public SaveUnder, public ::testing::WithParamInterface<ShortHeapCase> {};

// Without a buffer the window is drawn without a shadow and closing it
// leaves the screen as the window left it.
TEST_P(SaveUnderShortOfMemory, WindowShowsWithoutShadowAndRestoreIsHarmless) {
    m.machine.heap.set_limit(GetParam().limit);
    console::save_under(w);
    // Column 69 of row 10 lies in the shadow, so its attribute tells whether the save succeeded: 8
    // if it did, the pattern's own value if not.
    EXPECT_EQ(m.attr(69, 10), GetParam().saved ? 8 : original[(10 - 1) * 160 + (69 - 1) * 2 + 1]);
    show(w);
    const Video shown = video();
    console::restore_under(w);
    // Without saved cells there is nothing to put back, and the window has to stay as shown. In
    // both cases no block may remain on the heap.
    EXPECT_EQ(video(), GetParam().saved ? original : shown);
    EXPECT_EQ(m.machine.heap.blocks(), 0u);
}

// The limits 1909 and 1910 stand on either side of the buffer's size, so the smallest sufficient
// heap is tested along with the largest insufficient one.
INSTANTIATE_TEST_SUITE_P(Limits, SaveUnderShortOfMemory,
                         ::testing::Values(ShortHeapCase{"no_heap", 0, false},
                                           ShortHeapCase{"one_byte_short", 1909, false},
                                           ShortHeapCase{"just_enough", 1910, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveUnder, AllocationFailureLeavesNoShadow) {
    m.machine.heap.fail_after(0);
    console::save_under(w);
    EXPECT_EQ(video(), original);
    // The null pointer records that nothing was saved.
    EXPECT_EQ(w.save_buffer, nullptr);
}

TEST_F(WindowTest, SaveAndRestoreAtTheScreenEdgeTouchOnlyScreenCells) {
    pattern_screen();
    const Video original = video();
    Window w;
    // The shadow column would be column 81; its row is the screen's last.
    console::init_window(w, 70, 20, 9, 3, "", nullptr, 4, 0, 15);
    console::save_under(w);
    // The frame ends in column 80 and row 24, so of the shadow only the row below it fits, cut off
    // at the last column.
    EXPECT_EQ(m.attr(80, 25), 8);
    EXPECT_EQ(m.attr(1, 21), original[20 * 160 + 1]);  // nothing wraps into the next row
    console::fill_window(w, 'x');
    console::restore_under(w);
    // The fill changed cells under the window; the restore must bring back the whole screen
    // although part of the saved rectangle lies beyond the edge.
    EXPECT_EQ(video(), original);
}

}  // namespace
