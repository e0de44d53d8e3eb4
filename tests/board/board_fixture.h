// Helpers of the board tests: a test machine with the board file on its
// drive D:, log bytes as DOS writes them, and the frames sent in their text
// form.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames.h"
#include "test_machine.h"

namespace board_test {

// A component section of one definition (R1206) with two pins and one
// instance turned a quarter turn.
extern const char* const r1206_turned_once;
// An outline and the net GND, with two solder wires (one continued) and one
// wire on the component side.
extern const char* const gnd_with_continued_wire;

// Where the test machine keeps the board file: its folder is drive D:.
inline const char* const board_path = "work/plotter/pcad/comm2_p.pdf";

// UTF-8 text with LF line ends as the CP866 bytes with CR LF of a DOS log.
std::string dos_text(const std::string& utf8);

// Every frame sent, in the text form of frames.h ("F 8", "free").
std::vector<std::string> commands(const test::ScriptLine& line);

// The seven frames of a pad of half side 8 around the point the pen is on.
std::vector<std::string> pad();

using frames::operator+;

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
