// Test fixture for the plotter link: a test machine with the UART opened and
// the pen at (0, 0), the frames the line received in the text form of
// frames.h, and the pen position the controller would follow them to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frames.h"
#include "test_machine.h"

namespace plotter_test {

using Moves = std::vector<std::string>;
using frames::operator+;

// Every 15-byte frame the line received ("F 8", "free").
Moves sent_moves(const test::ScriptLine& line);

bool is_y_move(const wire::Fields& move);
bool is_x_move(const wire::Fields& move);

// The pen position a move leads to, as the controller would follow it.
struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};
Point apply(Point from, const wire::Fields& move);

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void start_at(std::int16_t x, std::int16_t y);

    test::TestMachine m;
};

}  // namespace plotter_test
