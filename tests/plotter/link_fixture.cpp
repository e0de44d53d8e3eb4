#include "link_fixture.h"

#include "plotter/link.h"

namespace plotter_test {

Moves sent_moves(const test::ScriptLine& line) { return frames::decode(line.sent_bytes()); }

bool is_y_move(const frames::Fields& move) {
    return move.command == frames::command::forward || move.command == frames::command::back;
}
bool is_x_move(const frames::Fields& move) {
    return move.command == frames::command::left || move.command == frames::command::right;
}

Point apply(Point from, const frames::Fields& move) {
    switch (move.command) {
        case frames::command::forward:
            return {from.x, from.y + move.count};
        case frames::command::back:
            return {from.x, from.y - move.count};
        case frames::command::left:
            return {from.x - move.count, from.y};
        case frames::command::right:
            return {from.x + move.count, from.y};
        default:
            return from;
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
