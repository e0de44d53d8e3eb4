#include "link_fixture.h"

#include "plotter/link.h"

namespace plotter_test {

namespace {

char letter_of(std::uint8_t command) {
    switch (command) {
    case '0': return 'S';
    case '1': return 'F';
    case '2': return 'B';
    case '3': return 'L';
    case '4': return 'R';
    case '5': return 'D';
    case '6': return 'U';
    case '7': return '*';
    default: return '?';
    }
}

bool is_motion(char letter) {
    return letter == 'F' || letter == 'B' || letter == 'L' || letter == 'R' || letter == 'D' ||
           letter == 'U';
}

Move decode(const std::vector<std::uint8_t>& frame) {
    EXPECT_EQ(frame.size(), 15u);
    if (frame.size() != 15) return {'?', 0};
    EXPECT_EQ(frame[0], 'A');
    EXPECT_EQ(frame[1], 'Z');
    unsigned sum = 0;
    for (int i = 0; i < 13; ++i) sum += frame[i];
    EXPECT_EQ(frame[13], (sum >> 8) & 0xFF);
    EXPECT_EQ(frame[14], sum & 0xFF);
    const char letter = letter_of(frame[2]);
    if (!is_motion(letter)) return {letter, frame[3]};
    EXPECT_EQ(frame[4], plotter::speed);
    return {letter, static_cast<std::int16_t>(frame[3] | frame[5] << 8)};
}

}  // namespace

void PrintTo(const Move& move, std::ostream* out) { *out << move.command << ' ' << move.count; }

std::vector<Move> sent_moves(const test::ScriptLine& line) {
    std::vector<Move> moves;
    for (const auto& frame : line.frames()) moves.push_back(decode(frame));
    return moves;
}

bool is_y_move(const Move& move) { return move.command == 'F' || move.command == 'B'; }
bool is_x_move(const Move& move) { return move.command == 'L' || move.command == 'R'; }

Point apply(Point from, const Move& move) {
    switch (move.command) {
    case 'F': return {from.x, from.y + move.count};
    case 'B': return {from.x, from.y - move.count};
    case 'L': return {from.x - move.count, from.y};
    case 'R': return {from.x + move.count, from.y};
    default: return from;
    }
}

void LinkTest::SetUp() {
    plotter::pos_x = 0;
    plotter::pos_y = 0;
    plotter::uart_open();
}

void LinkTest::start_at(std::int16_t x, std::int16_t y) {
    plotter::pos_x = x;
    plotter::pos_y = y;
}

}  // namespace plotter_test
