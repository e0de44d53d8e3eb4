// The component pass: its log, the pin store, and the pads it plots.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "board/components.h"
#include "board/pdif_lines.h"
#include "board/pdif_lists.h"
#include "board/plot_job.h"
#include "board_fixture.h"
#include "plotter/link.h"

namespace board_test {
namespace {

using namespace board;

// One definition of two pins, one instance turned a quarter turn.
const char* const r1206_board = board_test::r1206_turned_once;

const char* const r1206_log = R"(component [R1206]
pin [-50 0]
pin [50 0]
кол-во выводов : 2
------------------------------------------
x0,y0 [1000 2000]
rotate [1]
kolp=2 rot=1 x=1000 y=2000 
->[-50 0]
->[50 0]

X>271 Y>527 
X>271 Y>554 
)";

class Components : public BoardTest {
protected:
    Components() { EXPECT_TRUE(obtain_pin_store()); }
    void run(const std::string& board) {
        write_board(board);
        read_components(board_file);
    }
    std::string log() const { return tm.read_file("p_pars_2.log"); }
};

TEST_F(Components, WorkedExampleLogsStoresAndPlotsBothPads) {
    run(r1206_board);
    EXPECT_EQ(log(), dos_text(r1206_log));
    EXPECT_EQ(std::vector<float>(pin_store, pin_store + 6), (std::vector<float>{-50, 0, 50, 0, 1000, 2000}));
    EXPECT_EQ(pin_next, 4u);
    EXPECT_EQ(pin_count, 2);
    EXPECT_EQ(rotation, 1);
    const std::vector<std::string> frames = std::vector<std::string>{"up 10", "F 527", "R 271"} + pad() +
                                            std::vector<std::string>{"up 10", "F 19"} + pad();
    EXPECT_EQ(sent(), frames);
    EXPECT_TRUE(screen_lines().empty());
}

TEST_F(Components, LowerCaseKeywordsAndCrLfLinesReadTheSame) {
    std::string board = r1206_board;
    for (const char* upper :
         {"{SUBCOMP", "{COMP_DEF", "{PIN_DEF", "[Ly \"PIN\"]", "{P ", "{I ", "{Pl", "{Ro"}) {
        std::string lower = upper;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (std::size_t at = board.find(upper); at != std::string::npos; at = board.find(upper, at + 1))
            board.replace(at, lower.size(), lower);
    }
    std::string crlf;
    for (char c : board) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    run(crlf);
    EXPECT_EQ(log(), dos_text(r1206_log));
}

// Two definitions, each with instances: the first one's instance count and
// a line of 42 '=' stand before the second; the last count is not logged.
TEST_F(Components, TwoDefinitionsWithInstances) {
    run(R"({SUBCOMP
{COMP_DEF C1
{PIN_DEF
[Ly "PIN"]
{P 1 A B {C 0 0}}
}
}
{I C1
{Pl 100 100}
{Ro 0}
}
{I C2
{Pl 200 100}
{Ro 2}
}
{COMP_DEF  D1
}
{I D1
{Pl 0 0}
{Ro 0}
}
}
)");
    EXPECT_EQ(log(), dos_text(R"(component [C1]
pin [0 0]
кол-во выводов : 1
------------------------------------------
x0,y0 [100 100]
rotate [0]
kolp=1 rot=0 x=100 y=100 
->[0 0]

X>28 Y>28 
x0,y0 [200 100]
rotate [2]
kolp=1 rot=2 x=200 y=100 
->[0 0]

X>55 Y>28 
кол-во корпусов : 2

==========================================
component [ D1]
кол-во выводов : 0
------------------------------------------
x0,y0 [0 0]
rotate [0]
kolp=0 rot=0 x=0 y=0 

)"));
    const std::vector<std::string> frames = std::vector<std::string>{"up 10", "F 28", "R 28"} + pad() +
                                            std::vector<std::string>{"up 10", "B 8", "R 27"} + pad();
    EXPECT_EQ(sent(), frames);
}

struct InstanceCase {
    const char* name;
    const char* instance_lines;  // the lines between "{I U1" and its "}"
    const char* log_tail;        // the log behind the "-----" line
    std::vector<std::string> frames;
};

void PrintTo(const InstanceCase& c, std::ostream* out) { *out << c.name; }

// One definition with a pin at (100, 100); the instance lines vary.
class InstanceLines : public Components, public ::testing::WithParamInterface<InstanceCase> {};

TEST_P(InstanceLines, LogAndPlot) {
    const InstanceCase& c = GetParam();
    run(std::string("{SUBCOMP\n{COMP_DEF X\n{PIN_DEF\n[Ly \"PIN\"]\n{P 1 A B {C 100 100}}\n}\n}\n{I U1\n") +
        c.instance_lines + "}\n}\n");
    EXPECT_EQ(log(), dos_text(std::string("component [X]\npin [100 100]\nкол-во выводов : 1\n") +
                              std::string(42, '-') + "\n" + c.log_tail));
    EXPECT_EQ(sent(), c.frames);
}

const std::vector<std::string> pin_at_28_28 = std::vector<std::string>{"up 10", "F 28", "R 28"} + pad();

INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceLines,
    ::testing::Values(
        InstanceCase{"NoPlacement", "{Ro 1}\n", "", {}},
        InstanceCase{"AtOriginPinGoesTo28", "{Pl 0 0}\n{Ro 0}\n",
                     "x0,y0 [0 0]\nrotate [0]\nkolp=1 rot=0 x=0 y=0 \n->[100 100]\n\nX>28 Y>28 \n",
                     pin_at_28_28},
        // The line behind the placement is no rotation line: rotation 0, and
        // that placement line is not taken as one.
        InstanceCase{"PlacementNotFollowedByRotation", "{Pl 0 0}\n{Pl 1000 1000}\n",
                     "x0,y0 [0 0]\nrotate [0]\nkolp=1 rot=0 x=0 y=0 \n->[100 100]\n\nX>28 Y>28 \n",
                     pin_at_28_28},
        InstanceCase{"RotationFiveLogsOnly",
                     "{Pl 0 0}\n{Ro 5}\n",
                     "x0,y0 [0 0]\nrotate [5]\nkolp=1 rot=5 x=0 y=0 \n->[100 100]\n\n",
                     {}},
        InstanceCase{"RotationNinetyIsNine",
                     "{Pl 0 0}\n{Ro 90}\n",
                     "x0,y0 [0 0]\nrotate [90]\nkolp=1 rot=9 x=0 y=0 \n->[100 100]\n\n",
                     {}},
        InstanceCase{"RotationsOneToThree", "{Pl 0 0}\n{Ro 1}\n{Pl 0 0}\n{Ro 2}\n{Pl 0 0}\n{Ro 3}\n",
                     "x0,y0 [0 0]\nrotate [1]\nkolp=1 rot=1 x=0 y=0 \n->[100 100]\n\nX>-27 Y>28 \n"
                     "x0,y0 [0 0]\nrotate [2]\nkolp=1 rot=2 x=0 y=0 \n->[100 100]\n\nX>-27 Y>-27 \n"
                     "x0,y0 [0 0]\nrotate [3]\nkolp=1 rot=3 x=0 y=0 \n->[100 100]\n\nX>28 Y>-27 \n",
                     std::vector<std::string>{"up 10", "F 28", "L 27"} + pad() +
                         std::vector<std::string>{"up 10", "B 63"} + pad() +
                         std::vector<std::string>{"up 10", "B 8", "R 55"} + pad()},
        // The text of a rotation line with nothing at position 4 is empty,
        // and its code is that of the string end: 0 - 48 = 208.
        InstanceCase{"RotationWithoutCode",
                     "{Pl 0 0}\n{Ro}\n",
                     "x0,y0 [0 0]\nrotate []\nkolp=1 rot=208 x=0 y=0 \n->[100 100]\n\n",
                     {}},
        // A placement with one number is placed at y 0, never at what the
        // store held before.
        InstanceCase{
            "PlacementWithOneNumber", "{Pl 1000 1000}\n{Ro 0}\n{Pl 100}\n{Ro 0}\n",
            "x0,y0 [1000 1000]\nrotate [0]\nkolp=1 rot=0 x=1000 y=1000 \n->[100 100]\n\nX>298 Y>298 \n"
            "x0,y0 [100]\nrotate [0]\nkolp=1 rot=0 x=100 y=0 \n->[100 100]\n\nX>55 Y>28 \n",
            std::vector<std::string>{"up 10", "F 298", "R 298"} + pad() +
                std::vector<std::string>{"up 10", "B 278", "L 243"} + pad()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Components, DefinitionLinesAndTheInstancePartsPrefixQuirks) {
    // In the section "{CXMP_DEF" is skipped; behind instances it opens a
    // definition, since the instance test has cut the character it differs in.
    run(R"({SUBCOMP
{CXMP_DEF SKIPPED
}
{COMP_DEF
}
{I A
}
{CXMP_DEF NEXT
}
{I B
}
}
)");
    EXPECT_EQ(log(), dos_text(R"(component []
кол-во выводов : 0
------------------------------------------
кол-во корпусов : 1

==========================================
component [NEXT]
кол-во выводов : 0
------------------------------------------
)"));
}

TEST_F(Components, OtherLinesInsideThePinListAreSkipped) {
    run(R"({subcomp
{COMP_DEF Q
{PIN_DEF
{P 9 A B {C 5 5}}
[Ly "PIN"]
{p 1 A B {C 10 20}}
{Text "x"}
{P 2 A B {C 30 40}}
}
}
}
)");
    EXPECT_EQ(log(), dos_text("component [Q]\npin [10 20]\npin [30 40]\nкол-во выводов : 2\n" +
                              std::string(42, '-') + "\n"));
}

// A pin line with another count of numbers still stores exactly one pin, so
// the pins behind it keep their places.
TEST_F(Components, MalformedPinLinesDoNotShiftThePinsBehindThem) {
    run(R"({SUBCOMP
{COMP_DEF M
{PIN_DEF
[Ly "PIN"]
{P 1 A B {C 100}}
{P 2 A B {C 1 2 3}}
{P 3 A B}
{P 4 A B {C 50 60}}
}
}
{I U
{Pl 0 0}
{Ro 0}
}
}
)");
    EXPECT_EQ(log(), dos_text(R"(component [M]
pin [100]
pin [1 2 3]
pin []
pin [50 60]
кол-во выводов : 4
------------------------------------------
x0,y0 [0 0]
rotate [0]
kolp=4 rot=0 x=0 y=0 
->[100 0]
->[1 2]
->[0 0]
->[50 60]

X>28 Y>0 
X>1 Y>1 
X>0 Y>0 
X>14 Y>17 
)"));
}

std::string many_pins_board(int pins) {
    std::string board = "{SUBCOMP\n{COMP_DEF BIG\n{PIN_DEF\n[Ly \"PIN\"]\n";
    for (int i = 0; i < pins; ++i)
        board += "{P " + std::to_string(i) + " A B {C " + std::to_string(10 * i) + " 0}}\n";
    return board + "}\n}\n{I U\n{Pl 0 100}\n{Ro 0}\n}\n}\n";
}

// The DOS store holds 499 pins and the placement point; more are plotted all.
TEST_F(Components, SixHundredPinsArePlottedAll) {
    run(many_pins_board(600));
    const std::string text = log();
    EXPECT_NE(text.find(dos_text("кол-во выводов : 600\n")), std::string::npos);
    EXPECT_NE(text.find("kolp=600 rot=0 x=0 y=100 \r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("X>1615 Y>28 \r\nX>1618 Y>28 \r\n"));
    EXPECT_EQ(pin_store[1200], 0.0f);
    EXPECT_EQ(pin_store[1201], 100.0f);
    // Each pad: the lift, a travel of one or two frames, seven pad frames.
    const std::vector<std::string> frames = sent();
    EXPECT_EQ(frames.size(), 1u + 1 + 7 + 599 * (1 + 2 + 7));
    const std::vector<std::string> last_pad = std::vector<std::string>{"up 10", "B 8", "R 3"} + pad();
    EXPECT_EQ(std::vector<std::string>(frames.end() - 10, frames.end()), last_pad);
}

// A pass whose store cannot grow stops with one console line; its log holds
// what was read up to there and is closed.
TEST_F(Components, AStoreThatCannotGrowStopsThePass) {
    tm.machine.heap.set_limit(tm.machine.heap.in_use() + line_buffer_bytes + 100);
    run(many_pins_board(600));
    const std::string text = log();
    EXPECT_TRUE(text.ends_with("pin [5000 0]\r\n"));
    EXPECT_EQ(text.find("kolp"), std::string::npos);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(screen_lines(), std::vector<std::string>{"нет памяти: файл платы прочитан не полностью"});
    release_pin_store();
    EXPECT_EQ(tm.machine.heap.in_use(), 0u);
}

TEST_F(Components, LongLinesAndLongTokensAreReadWhole) {
    const std::string x = std::string(1990, '0') + "5";
    run("{SUBCOMP\n{COMP_DEF L\n{PIN_DEF\n[Ly \"PIN\"]\n{P 1 A B {C " + x +
        " 000000000000000000000000000007}}\n}\n}\n{I U\n{Pl 0 0}\n{Ro 0}\n}\n}\n");
    EXPECT_EQ(std::vector<float>(pin_store, pin_store + 2), (std::vector<float>{5, 7}));
    EXPECT_TRUE(log().ends_with("->[5 7]\r\n\r\nX>2 Y>2 \r\n"));
}

// Cut behind any line, the pass ends where the file does: its log and its
// frames are the beginning of those of the whole file.
TEST_F(Components, TheFileEndingBehindAnyLineEndsThePassCleanly) {
    const std::string board = std::string("header\n") + r1206_board;
    run(board);
    const std::string full_log = log();
    const std::vector<std::string> full_frames = sent();
    for (std::size_t cut = board.find('\n'); cut != std::string::npos; cut = board.find('\n', cut + 1)) {
        tm.line.clear_sent();
        plotter::pos_x = plotter::pos_y = 0;
        run(board.substr(0, cut + 1));
        const std::string text = log();
        EXPECT_TRUE(full_log.starts_with(text)) << "cut at " << cut << ":\n" << text;
        const std::vector<std::string> frames = sent();
        ASSERT_LE(frames.size(), full_frames.size());
        EXPECT_TRUE(std::equal(frames.begin(), frames.end(), full_frames.begin())) << "cut at " << cut;
    }
}

TEST_F(Components, AFileEndingInsideALineEndsThePass) {
    const char* const cuts[] = {"{SUBCOMP", "{SUBCOMP\n{COMP_DEF R",
                                "{SUBCOMP\n{COMP_DEF R\n{PIN_DEF\n[Ly \"PIN\"]\n{P 1 A",
                                "{SUBCOMP\n{COMP_DEF R\n}\n{I U\n{Pl 10"};
    for (const char* board : cuts) {
        run(board);
        EXPECT_TRUE(sent().empty()) << board;
    }
    EXPECT_EQ(log(),
              dos_text("component [R]\nкол-во выводов : 0\n" + std::string(42, '-') + "\nx0,y0 [1]\n"));
}

}  // namespace
}  // namespace board_test
