// Test fixture for the plotter link: a test machine with the UART opened and
// the pen at (0, 0), and a reader that turns the bytes the line received
// back into commands with their signed counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "test_machine.h"

namespace plotter_test {

// One frame as the controller would read it. The command is written with
// the letters of the move tables: F forward, B back, L left, R right,
// D down, U up, '*' free, S stop (the start and exit frames are S too).
struct Move {
    char command;
    int count;  // the signed 16-bit count of words 3 and 5; word 3 for S
    bool operator==(const Move&) const = default;
};

void PrintTo(const Move& move, std::ostream* out);

// Decodes every 15-byte frame the line received. A frame that is not well
// formed (header, checksum, speed 80 in a motion frame) fails the test.
std::vector<Move> sent_moves(const test::ScriptLine& line);

bool is_y_move(const Move& move);
bool is_x_move(const Move& move);

// The pen position a move leads to, as the controller would follow it.
struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};
Point apply(Point from, const Move& move);

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void start_at(std::int16_t x, std::int16_t y);

    test::TestMachine m;
};

}  // namespace plotter_test
