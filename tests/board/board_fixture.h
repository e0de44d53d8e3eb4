// Helpers of the board tests: a test machine with the board file on its
// drive D:, log bytes as DOS writes them, and the frames sent read back as
// commands with their counts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_machine.h"

namespace board_test {

// The worked examples: a component section of one definition with two pins
// and one instance turned a quarter turn; an outline and the net GND, with
// two solder wires (one continued) and one wire on the component side.
extern const char* const worked_components;
extern const char* const worked_nets;

// Where the test machine keeps the board file: its folder is drive D:.
inline const char* const board_path = "work/plotter/pcad/comm2_p.pdf";

// UTF-8 text with LF line ends as the CP866 bytes with CR LF of a DOS log.
std::string dos_text(const std::string& utf8);

// Every frame sent, as the move tables write them: "F n", "B n" (rails
// forward, back), "L n", "R n" (carriage left, right), "up n", "down n",
// "free", "stop". A frame that is not well formed fails the test.
std::vector<std::string> commands(const test::ScriptLine& line);

// The seven frames of a pad of half side 8 around the point the pen is on.
std::vector<std::string> pad();

// Joins command lists, for expected sequences built from parts.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b);

class BoardTest : public ::testing::Test {
protected:
    BoardTest();
    ~BoardTest() override;

    void write_board(const std::string& text) { tm.write_file(board_path, text); }
    std::vector<std::string> sent() const { return commands(tm.line); }
    // The screen rows from the top, right blanks dropped, up to the first
    // blank row.
    std::vector<std::string> screen_lines() const;

    test::TestMachine tm;
};

}  // namespace board_test
