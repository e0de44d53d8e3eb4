// The line reader: lines and their ends, brace counting, keyword matching.
#include <cstdint>
#include <string>
#include <vector>

#include "board/pdif_lines.h"
#include "board_fixture.h"
#include "pc/cp866.h"
#include "pc/dos_file.h"

namespace board_test {
namespace {

using namespace board;

class Lines : public BoardTest {
protected:
    // Runs before the base class destroys the machine, so the file and the buffer go back while it
    // still exists. Tests that close the file themselves set it to null; the buffer may be
    // released a second time here.
    ~Lines() override {
        if (file) pc::fclose(file);
        release_line_buffer(line);
    }
    // A failed ASSERT in this helper leaves only the helper, not the test that called it.
    void open(const std::string& bytes) {
        tm.write_file("lines.txt", bytes);
        file = pc::fopen("d:\\lines.txt", "rt");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(obtain_line_buffer(line));
    }
    // Every line to the end of the file.
    std::vector<std::string> all_lines() {
        std::vector<std::string> out;
        while (read_line(file, line) == LineRead::line) out.emplace_back(line.text, line.length);
        return out;
    }

    pc::File* file = nullptr;
    LineBuffer line;
};

TEST_F(Lines, LineEndsReadAlikeAndAFinalLineNeedsNoLineFeed) {
    const std::vector<std::string> expected = {"{SUBCOMP", "", "}"};
    // The fourth file has the byte 1A behind its last line: text mode ends there, so "{LOST" must
    // not appear.
    const char* files[] = {"{SUBCOMP\n\n}\n", "{SUBCOMP\r\n\r\n}\r\n", "{SUBCOMP\n\n}",
                           "{SUBCOMP\n\n}\n\x1a{LOST\n"};
    for (const char* bytes : files) {
        open(bytes);
        EXPECT_EQ(all_lines(), expected) << bytes;
        EXPECT_EQ(read_line(file, line), LineRead::end_of_file);
        pc::fclose(file);
        file = nullptr;
        release_line_buffer(line);
    }
}

TEST_F(Lines, BracesCountIntoEveryNamedCounterWhereverTheyStand) {
    open("} }\n{I \"a{b\"\n");
    // Both counters fall from 1 to -1 on "} }", as counting does not stop at zero. The second line
    // raises only the counter passed to it, by two, since the brace inside the quotes counts as
    // well.
    std::int16_t outer = 1, inner = 1;
    ASSERT_EQ(read_line(file, line, {&outer, &inner}), LineRead::line);
    EXPECT_EQ(outer, -1);
    EXPECT_EQ(inner, -1);
    ASSERT_EQ(read_line(file, line, {&outer}), LineRead::line);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, -1);
}

// The DOS buffer holds 511 characters; a longer line is read whole.
TEST_F(Lines, ALongLineIsReadWhole) {
    const std::string long_line = "{W " + std::string(2000, '7') + "}";
    open(long_line + "\nnext\n");
    EXPECT_EQ(all_lines(), (std::vector<std::string>{long_line, "next"}));
}

TEST_F(Lines, ALineThatCannotGrowTheBufferStopsTheReading) {
    open(std::string(600, 'x') + "\n");
    // Set only after open() has obtained the buffer, so the allocation that fails is the one to
    // grow it for 600 characters.
    tm.machine.heap.fail_after(0);
    EXPECT_EQ(read_line(file, line), LineRead::out_of_memory);
}

TEST_F(Lines, KeywordsIgnoreTheCaseOfLatinLettersOnly) {
    struct Case {
        const char* line;
        const char* keyword;
        bool whole;
        bool prefix;
    };
    const Case cases[] = {
        {"{subcomp", "{SUBCOMP", true, true},
        {"{SUBCOMP ", "{SUBCOMP", false, true},
        {" {SUBCOMP", "{SUBCOMP", false, false},
        {"[ly \"solder\"]", "[Ly \"SOLDER\"]", true, true},
        {"{P", "{Pl", false, false},
        {"{ПИН", "{пин", false, false},
    };
    for (const Case& c : cases) {
        open(pc::utf8_to_cp866(c.line) + "\n");
        ASSERT_EQ(read_line(file, line), LineRead::line);
        // The whole-line test has to come first: prefix_is cuts the line behind the prefix, after
        // which "{SUBCOMP " would pass as a whole match.
        EXPECT_EQ(whole_line_is(line, pc::utf8_to_cp866(c.keyword).c_str()), c.whole) << c.line;
        EXPECT_EQ(prefix_is(line, pc::utf8_to_cp866(c.keyword).c_str()), c.prefix) << c.line;
        pc::fclose(file);
        file = nullptr;
        release_line_buffer(line);
    }
}

TEST_F(Lines, APrefixTestDestroysTheCharacterBehindThePrefix) {
    open("{N GND\n");
    ASSERT_EQ(read_line(file, line), LineRead::line);
    EXPECT_TRUE(prefix_is(line, "{N"));
    EXPECT_STREQ(line.text, "{N");
    // Only the blank at position 2 was overwritten by the string end, so the name from position 3
    // on is still there.
    EXPECT_STREQ(text_from(line, 3), "GND");
}

// A text behind the end of the line is empty, whatever a longer earlier
// line left in the buffer.
TEST_F(Lines, TextBehindTheLineEndIsEmpty) {
    open("{N LONG_NET_NAME\n{N\n{Pl}\n");
    ASSERT_EQ(read_line(file, line), LineRead::line);
    ASSERT_EQ(read_line(file, line), LineRead::line);
    EXPECT_TRUE(prefix_is(line, "{N"));
    // The line is two characters long, so position 3 lies behind its string end, where the longer
    // first line had its name.
    EXPECT_STREQ(text_from(line, 3), "");
    ASSERT_EQ(read_line(file, line), LineRead::line);
    // Cutting one character turns "{Pl}" into "{Pl": position 3 is now the string end and position
    // 4 lies behind it, and both must read as empty.
    cut_end(line, 1);
    EXPECT_STREQ(text_from(line, 3), "");
    EXPECT_STREQ(text_from(line, 4), "");
}

}  // namespace
}  // namespace board_test
