// Boards made up for the tests: components of a few footprints, turned
// every way, on a loose grid, and solder wires between their pins, straight,
// bent and slanting (whose staircases differ drawn one way and the other),
// some of a single point, some continued over two lines.
#pragma once

#include <string>

namespace board_test {

// The same seed and size give the same board on every machine.
std::string generated_board(unsigned seed, int components);

}  // namespace board_test
