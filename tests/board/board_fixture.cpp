/*
 * Gives each board test a known starting state and turns what the machine recorded into text to
 * compare. The constructor opens the link before it clears the sent bytes, so a test sees only its
 * own frames. Sent bytes are decoded to command strings, and screen rows are trimmed.
 */
#include "board_fixture.h"

#include "board/pdif_lists.h"
#include "pc/cp866.h"
#include "plotter/link.h"

namespace board_test {

const char* const r1206_turned_once = R"({SUBCOMP
{COMP_DEF R1206
{PIN_DEF
[Ly "PIN"]
{P 1 A B {C -50 0}}
{P 2 A B {C 50 0}}
}
}
{I U1
{Pl 1000 2000}
{Ro 1}
}
}
)";

const char* const gnd_with_continued_wire = R"({ANNOTATE
{R 0 0 4000 3000}
}
{NET_DEF
{N GND
[Ly "SOLDER"]
{W 100 200 1100 200}
{W 1100 200 1100 900
1500 900 1500 1200}
[Ly "COMP"]
{W 100 200 100 900}
}
}
)";

std::string dos_text(const std::string& utf8) {
    std::string out;
    for (char c : pc::utf8_to_cp866(utf8)) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> commands(const test::ScriptLine& line) { return frames::decode(line.sent_bytes()); }

// The moves end 8 forward of the pad's centre, so a next pad 27 ahead is reached with "F 19".
std::vector<std::string> pad() { return {"F 8", "free", "R 8", "B 16", "L 16", "F 16", "R 8"}; }

BoardTest::BoardTest() {
    plotter::pos_x = 0;
    plotter::pos_y = 0;
    plotter::uart_open();
    tm.line.clear_sent();
    board::pin_count = 0;
    board::rotation = 0;
}

// Stores a test left behind go back to the heap before the machine goes.
BoardTest::~BoardTest() {
    board::release_pin_store();
    board::release_wire_store();
}

std::vector<std::string> BoardTest::screen_lines() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) {
        std::string text = tm.row_text(row);
        // On a blank row npos + 1 wraps to 0, so the whole text is erased and the loop ends.
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.empty()) break;
        rows.push_back(text);
    }
    return rows;
}

}  // namespace board_test
