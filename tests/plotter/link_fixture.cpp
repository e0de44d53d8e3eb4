/*
 * Gives each link test a known start and turns the frames it sent into moves and pen positions
 * that can be compared.
 */
#include "link_fixture.h"

#include "plotter/link.h"

namespace plotter_test {

Moves sent_moves(const test::ScriptLine& line) { return frames::decode(line.sent_bytes()); }

bool is_y_move(const wire::Fields& move) {
    return move.command == wire::rails_forward || move.command == wire::rails_back;
}
bool is_x_move(const wire::Fields& move) {
    return move.command == wire::carriage_left || move.command == wire::carriage_right;
}

// Works in int, so a position past 32767 does not wrap here as the 16-bit counters do.
Point apply(Point from, const wire::Fields& move) {
    switch (move.command) {
        case wire::rails_forward:
            return {from.x, from.y + move.count};
        case wire::rails_back:
            return {from.x, from.y - move.count};
        case wire::carriage_left:
            return {from.x - move.count, from.y};
        case wire::carriage_right:
            return {from.x + move.count, from.y};
        default:
            return from;
    }
}

void LinkTest::SetUp() {
    // The counters are globals of the link and would otherwise keep what an earlier test left in
    // them.
    plotter::pos_x = 0;
    plotter::pos_y = 0;
    plotter::uart_open();
}

void LinkTest::start_at(std::int16_t x, std::int16_t y) {
    plotter::pos_x = x;
    plotter::pos_y = y;
}

}  // namespace plotter_test
