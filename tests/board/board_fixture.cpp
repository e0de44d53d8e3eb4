#include "board_fixture.h"

#include "board/pdif_lists.h"
#include "pc/cp866.h"
#include "plotter/link.h"

namespace board_test {

const char* const worked_components = R"({SUBCOMP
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

const char* const worked_nets = R"({ANNOTATE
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

namespace {

std::string decode(const std::vector<std::uint8_t>& frame) {
    EXPECT_EQ(frame.size(), 15u);
    if (frame.size() != 15) return "short frame";
    unsigned sum = 0;
    for (int i = 0; i < 13; ++i) sum += frame[i];
    EXPECT_EQ(frame[0], 'A');
    EXPECT_EQ(frame[1], 'Z');
    EXPECT_EQ(frame[13] << 8 | frame[14], sum & 0xFFFF);
    const int count = static_cast<std::int16_t>(frame[3] | frame[5] << 8);
    static const char* const motion[] = {"F", "B", "L", "R", "down", "up"};
    if (frame[2] >= '1' && frame[2] <= '6') {
        EXPECT_EQ(frame[4], plotter::speed);
        return std::string(motion[frame[2] - '1']) + " " + std::to_string(count);
    }
    if (frame[2] == '7') return "free";
    if (frame[2] == '0') return "stop";
    return "unknown " + std::to_string(frame[2]);
}

}  // namespace

std::vector<std::string> commands(const test::ScriptLine& line) {
    std::vector<std::string> out;
    for (const auto& frame : line.frames()) out.push_back(decode(frame));
    return out;
}

std::vector<std::string> pad() { return {"F 8", "free", "R 8", "B 16", "L 16", "F 16", "R 8"}; }

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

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
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.empty()) break;
        rows.push_back(text);
    }
    return rows;
}

}  // namespace board_test
