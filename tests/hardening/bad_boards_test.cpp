// Bad board files through the whole plot job on the test machine. Whatever
// the file holds, the job ends, gives back every heap block, stays within a
// stated amount of memory, closes both logs with what it read up to where it
// stopped, and sends only well-formed frames.
//
// The file ending behind any line and inside lines of either pass is covered
// by the board tests:
//   Components.TheFileEndingBehindAnyLineEndsThePassCleanly
//   Components.AFileEndingInsideALineEndsThePass
//   Nets.TheFileEndingBehindAnyLineEndsThePassWithItsCount
//   Nets.AFileEndingInsideAContinuedWireDropsThatWire
// Here the whole job meets the demo board cut at every byte.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "board/pdif_lines.h"
#include "board/pdif_lists.h"
#include "board/plot_job.h"
#include "board_fixture.h"
#include "job_watch.h"
#include "plotter/link.h"

namespace hardening {
namespace {

using board_test::dos_text;
using board_test::operator+;
using Frames = std::vector<std::string>;

// One definition of two pins with one instance, then an outline and a net
// of two solder wires.
const std::string components = board_test::r1206_turned_once;

const std::string nets = board_test::gnd_with_continued_wire;

const std::string good_board = components + nets;

// The heap a job needs when nothing grows: the wire store and a line buffer
// (the pin store and its line buffer are smaller, and gone by then).
constexpr std::size_t first_blocks = board::wire_store_bytes + board::line_buffer_bytes;
constexpr std::size_t mib = 1024 * 1024;
// Random bytes hold a line feed about every 256 bytes: their longest lines
// take the line buffer to 4 KiB at most.
constexpr std::size_t garbage_bound = board::wire_store_bytes + 4096;

// What a job left behind.
struct JobResult {
    std::string components_log;  // the bytes of p_pars_2.log
    std::string nets_log;        // the bytes of p_parser.log
    std::size_t frame_count = 0;
    Frames frames;  // the first 4000
    std::deque<std::string> last_frames;
    std::uint32_t records = 0;  // what the net pass counted
    std::size_t heap_peak = 0;
    std::vector<std::string> screen;
};

std::string count_line(std::uint32_t records) {
    return dos_text("\nобщее количество проводников (net): " + std::to_string(records) + "\n");
}

// The screen rows from the top that hold text, right blanks dropped.
std::vector<std::string> screen_lines(const test::TestMachine& tm) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) {
        std::string text = tm.row_text(row);
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) rows.push_back(text);
    }
    return rows;
}

// Runs the plot job on `board` from the origin and checks what every job
// must leave: no heap block, no descriptor, both logs, the net log closed
// with its count line.
JobResult run_job(test::TestMachine& tm, const std::string& board) {
    plotter::pos_x = plotter::pos_y = 0;
    plotter::uart_open();
    tm.line.clear_sent();
    tm.write_file(board_test::board_path, board);
    const std::size_t descriptors = open_descriptors();
    JobResult result;
    {
        FrameTally tally(tm);
        board::plot_job();
        tally.take();
        result.frame_count = tally.total;
        result.frames = tally.first;
        result.last_frames = tally.last;
    }
    EXPECT_EQ(tm.machine.heap.in_use(), 0u);
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
    EXPECT_EQ(open_descriptors(), descriptors);
    result.components_log = tm.read_file("p_pars_2.log");
    result.nets_log = tm.read_file("p_parser.log");
    result.records = board::wire_count;
    result.heap_peak = tm.machine.heap.peak();
    result.screen = screen_lines(tm);
    EXPECT_TRUE(result.nets_log.ends_with(count_line(result.records))) << result.nets_log;
    return result;
}

// The same job on a board known to be good, on a machine of its own.
JobResult reference_job(const std::string& board) {
    test::TestMachine tm;
    return run_job(tm, board);
}

std::string repeat(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// `text` inserted in front of the first occurrence of `before`.
std::string insert_before(std::string board, const std::string& before, const std::string& text) {
    board.insert(board.find(before), text);
    return board;
}

// Bytes from a fixed seed, without Ctrl-Z (which would end the file at once).
std::string garbage(std::size_t bytes) {
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out;
    while (out.size() < bytes)
        if (const int b = byte(random); b != 26) out += static_cast<char>(b);
    return out;
}

// A definition of `pins` pins 10 units apart, placed once at (0, 100).
std::string many_pins_board(int pins) {
    std::string board = "{SUBCOMP\n{COMP_DEF BIG\n{PIN_DEF\n[Ly \"PIN\"]\n";
    for (int i = 0; i < pins; ++i)
        board += "{P " + std::to_string(i) + " A B {C " + std::to_string(10 * i) + " 0}}\n";
    return board + "}\n}\n{I U\n{Pl 0 100}\n{Ro 0}\n}\n}\n";
}

struct BadBoard {
    const char* name;
    std::function<std::string()> board;
    std::size_t heap_bound;  // the most heap the job may hold at once
    std::function<void(const JobResult&)> expect;
};

void PrintTo(const BadBoard& c, std::ostream* out) { *out << c.name; }

class BadBoards : public ::testing::TestWithParam<BadBoard> {
protected:
    test::TestMachine tm;
};

TEST_P(BadBoards, JobEndsCleanly) {
    const BadBoard& c = GetParam();
    const JobResult result = run_job(tm, c.board());
    EXPECT_LE(result.heap_peak, c.heap_bound);
    c.expect(result);
}

// Nothing found: neither pass logs anything but the net count of 0, and no
// frame is sent.
void nothing_read(const JobResult& r) {
    EXPECT_EQ(r.components_log, "");
    EXPECT_EQ(r.nets_log, count_line(0));
    EXPECT_EQ(r.frame_count, 0u);
    EXPECT_TRUE(r.screen.empty());
}

// The job went as on the good board.
void as_good_board(const JobResult& r) {
    const JobResult good = reference_job(good_board);
    EXPECT_EQ(r.components_log, good.components_log);
    EXPECT_EQ(r.nets_log, good.nets_log);
    EXPECT_EQ(r.frames, good.frames);
    EXPECT_TRUE(r.screen.empty());
}

const BadBoard bad_boards[] = {
    {"EmptyFile", [] { return std::string(); }, first_blocks, nothing_read},
    {"BinaryGarbage", [] { return garbage(64 * 1024); }, garbage_bound, nothing_read},
    // Garbage behind the opening lines of every block: the passes read it
    // as lines of their blocks, and still end at the file's end.
    {"GarbageInsideEveryBlock",
     [] {
         return "{SUBCOMP\n{COMP_DEF G\n{PIN_DEF\n[Ly \"PIN\"]\n" + garbage(32 * 1024) + "\n{ANNOTATE\n" +
                garbage(32 * 1024) + "\n{NET_DEF\n{N G\n[Ly \"SOLDER\"]\n" + garbage(32 * 1024);
     },
     garbage_bound,
     [](const JobResult& r) {
         EXPECT_TRUE(r.components_log.starts_with("component [G]\r\n")) << r.components_log.substr(0, 80);
     }},
    // A zero byte ends the text it stands in, as it did in the DOS buffer; a
    // line of zeros is a line that does not begin with '{'.
    {"NulBytes",
     [] {
         using namespace std::string_literals;
         return "{SUBCOMP\n{COMP_DEF N\0UL\n{PIN_DEF\n[Ly \"PIN\"]\n{P 1 A B {C 100\0 7}}\n\0\0\0\n}\n}\n"
                "{I U1\n{Pl 0\0 1000}\n{Ro 0}\n}\n}\n"
                "{ANNOTATE\n}\n{NET_DEF\n{N G\0ND\n[Ly \"SOLDER\"]\n{W 0 0 100\0 100}\n\0\n}\n}\n"s;
     },
     first_blocks,
     [](const JobResult& r) {
         EXPECT_EQ(r.components_log,
                   dos_text("component [N]\npin [100]\nкол-во выводов : 1\n" + std::string(42, '-') +
                            "\nx0,y0 [0]\nrotate [0]\nkolp=1 rot=0 x=0 y=0 \n->[100 0]\n\n"
                            "X>28 Y>0 \n"));
         EXPECT_EQ(r.nets_log, dos_text("\n[G]\n[Ly \"SOLDER\"]\n{W 0 0 100}\n") + count_line(1));
         // The pin at (28, 0); the wire's text ends behind its third number,
         // which leaves one whole point to travel to.
         EXPECT_EQ(r.frames,
                   (Frames{"up 10", "R 28"} + board_test::pad() + Frames{"up 10", "B 8", "L 28", "free"}));
     }},
    // A line of a megabyte in the pin list and in the solder section; the
    // line buffer doubles up to 2 MiB and the job reads on as before.
    {"MegabyteLine",
     [] {
         const std::string long_line = "{Tx " + std::string(mib, 'x') + "}\n";
         return insert_before(insert_before(good_board, "{P 2", long_line), "{W 1100", long_line);
     },
     2 * mib + board::wire_store_bytes, as_good_board},
    // A thousand nines overflow single precision: the value is infinite and
    // its step value 0. A thousand digits that mean 100 are 100.
    {"ThousandDigitToken",
     [] {
         const std::string nines(1000, '9');
         const std::string hundred = std::string(997, '0') + "100";
         return "{SUBCOMP\n{COMP_DEF T\n{PIN_DEF\n[Ly \"PIN\"]\n{P 1 A B {C " + nines + " 0}}\n{P 2 A B {C " +
                hundred +
                " 0}}\n}\n}\n{I U1\n{Pl 0 0}\n{Ro 0}\n}\n}\n{ANNOTATE\n}\n{NET_DEF\n{N N\n[Ly \"SOLDER\"]\n"
                "{W " +
                hundred + " 0 " + nines + " 0}\n}\n}\n";
     },
     // The line buffer doubles twice for the lines of a thousand digits.
     board::wire_store_bytes + 4 * board::line_buffer_bytes,
     [](const JobResult& r) {
         EXPECT_TRUE(r.components_log.ends_with("->[inf 0]\r\n->[100 0]\r\n\r\nX>0 Y>0 \r\nX>28 Y>0 \r\n"))
             << r.components_log;
         EXPECT_EQ(r.frames, (Frames{"up 10"} + board_test::pad() + Frames{"up 10", "B 8", "R 28"} +
                              board_test::pad() + Frames{"up 10", "B 8", "free", "L 28", "up 10", "free"}));
     }},
    // A block that never closes: the definition takes the rest of the file,
    // so no instance of it is plotted; the net pass is not disturbed.
    {"UnbalancedOpeningBrace", [] { return insert_before(good_board, "{PIN_DEF", "{Tx {open\n"); },
     first_blocks,
     [](const JobResult& r) {
         const JobResult nets_only = reference_job(nets);
         EXPECT_EQ(r.components_log, dos_text("component [R1206]\npin [-50 0]\npin [50 0]\n"));
         EXPECT_EQ(r.nets_log, nets_only.nets_log);
         EXPECT_EQ(r.frames, nets_only.frames);
     }},
    // A closing brace too many ends the section at once.
    {"UnbalancedClosingBrace", [] { return insert_before(good_board, "{COMP_DEF", "}\n"); }, first_blocks,
     [](const JobResult& r) {
         const JobResult nets_only = reference_job(nets);
         EXPECT_EQ(r.components_log, "");
         EXPECT_EQ(r.frames, nets_only.frames);
     }},
    // A closing brace too many in the solder section ends the net there.
    {"UnbalancedClosingBraceInANet", [] { return insert_before(good_board, "{W 1100", "}\n"); }, first_blocks,
     [](const JobResult& r) {
         const JobResult good = reference_job(good_board);
         const std::string wire = "{W 100 200 1100 200}\r\n";
         EXPECT_EQ(r.nets_log,
                   good.nets_log.substr(0, good.nets_log.find(wire) + wire.size()) + count_line(2));
         EXPECT_EQ(r.components_log, good.components_log);
     }},
    {"HundredThousandPinsInOneDefinition", [] { return many_pins_board(100'000); },
     // The pin store doubles from 1000 floats to 256 000.
     256'000 * sizeof(float) + board::line_buffer_bytes,
     [](const JobResult& r) {
         EXPECT_NE(r.components_log.find(dos_text("кол-во выводов : 100000\n")), std::string::npos);
         // The last pin, 999 990 units out, is 269 998 steps: 7854 in 16 bits.
         EXPECT_NE(r.components_log.find("->[999990 0]\r\n\r\nX>0 Y>28 \r\nX>3 Y>28 \r\n"),
                   std::string::npos);
         EXPECT_TRUE(r.components_log.ends_with("X>7851 Y>28 \r\nX>7854 Y>28 \r\n"))
             << r.components_log.substr(r.components_log.size() - 40);
         // Each pad: the lift, a travel of one or two frames, seven pad frames.
         // Four times the step value of X wraps past 32767 to the bottom of
         // the range: that travel runs back across the counter's whole range,
         // 65 533 steps, in two frames of X.
         EXPECT_EQ(r.frame_count, 1u + 1 + 7 + 99'999u * (1 + 2 + 7) + 4);
         EXPECT_EQ(r.nets_log, count_line(0));
     }},
    {"HundredThousandWiresInOneNet",
     [] {
         return "{ANNOTATE\n}\n{NET_DEF\n{N N1\n[Ly \"SOLDER\"]\n" + repeat("{W 0 0 100 0}\n", 100'000) +
                "}\n}\n";
     },
     // The wire store doubles from 1696 floats to 868 352 (five a wire).
     868'352 * sizeof(float) + board::line_buffer_bytes,
     [](const JobResult& r) {
         EXPECT_TRUE(r.nets_log.ends_with(dos_text("{W 0 0 100 0}\n") + count_line(100'000)));
         // The first wire starts where the pen is; every other one travels
         // back to it: lift, travel, free, the line, lift, free.
         EXPECT_EQ(r.frame_count, 5u + 99'999u * 6);
         EXPECT_EQ(r.last_frames, (std::deque<std::string>{"free", "R 28", "up 10", "free", "up 10", "L 28",
                                                           "free", "R 28", "up 10", "free"}));
     }},
    // A nesting 100 000 deep opened and closed again on two lines, where
    // both passes skip other lines, leaves every block as it was.
    {"DeepNestingOnTwoLines",
     [] {
         const std::string deep = std::string(100'000, '{') + "\n" + std::string(100'000, '}') + "\n";
         return insert_before(insert_before(good_board, "{PIN_DEF", deep), "[Ly \"SOLDER\"]", deep);
     },
     // The line buffer doubles up to 128 KiB for those lines.
     board::wire_store_bytes + 128 * 1024, as_good_board},
    // One level a line: the 16-bit section counter wraps to 0 after 65 535
    // levels, which ends the section there; the net pass reads on.
    {"DeepNestingLineByLine",
     [] { return insert_before(good_board, "{COMP_DEF", repeat("{\n", 100'000) + repeat("}\n", 100'000)); },
     first_blocks,
     [](const JobResult& r) {
         EXPECT_EQ(r.components_log, "");
         EXPECT_EQ(r.nets_log, reference_job(nets).nets_log);
     }},
    // Text mode drops carriage returns, so a file with CR alone between its
    // lines is one line, which is no keyword.
    {"CarriageReturnsOnly",
     [] {
         std::string board = good_board;
         for (char& c : board)
             if (c == '\n') c = '\r';
         return board;
     },
     first_blocks, nothing_read},
    // Ctrl-Z ends a text file, wherever it stands.
    {"CtrlZInTheMiddle", [] { return insert_before(good_board, "0 0}}\n{P 2", "\x1A"); }, first_blocks,
     [](const JobResult& r) {
         const std::string cut = good_board.substr(0, good_board.find("0 0}}\n{P 2"));
         const JobResult until_ctrl_z = reference_job(cut);
         EXPECT_EQ(r.components_log, until_ctrl_z.components_log);
         // The pin line cut to "{P 1 A B {C -5" loses its last two characters.
         EXPECT_EQ(r.components_log, dos_text("component [R1206]\npin []\n"));
         EXPECT_EQ(r.nets_log, count_line(0));
         EXPECT_EQ(r.frame_count, 0u);
     }},
    // Keywords count from the first column only.
    {"KeywordsWithLeadingBlanks",
     [] {
         std::string board = " ";
         for (std::size_t i = 0; i < good_board.size(); ++i) {
             board += good_board[i];
             if (good_board[i] == '\n' && i + 1 < good_board.size()) board += ' ';
         }
         return board;
     },
     first_blocks, nothing_read},
};

INSTANTIATE_TEST_SUITE_P(Rows, BadBoards, ::testing::ValuesIn(bad_boards),
                         [](const auto& info) { return std::string(info.param.name); });

// The net log without its count line.
std::string net_body(const JobResult& r) {
    return r.nets_log.substr(0, r.nets_log.size() - count_line(r.records).size());
}

// What a job read of a board is the beginning of what it read of a board
// that goes on: both logs (the count line aside) and the frames.
void expect_goes_on_from(const JobResult& shorter, const JobResult& longer) {
    EXPECT_TRUE(longer.components_log.starts_with(shorter.components_log)) << shorter.components_log;
    EXPECT_TRUE(net_body(longer).starts_with(net_body(shorter))) << shorter.nets_log;
    ASSERT_LE(shorter.frames.size(), longer.frames.size());
    EXPECT_TRUE(std::equal(shorter.frames.begin(), shorter.frames.end(), longer.frames.begin()));
}

// The demo board cut at every byte. Cut behind a line, the job does what it
// does with the whole board up to there; cut inside a line, it reads that
// last line as far as it goes, on top of that.
TEST(BadBoardCuts, TheFileEndingAtAnyByteEndsTheJobCleanly) {
    std::ifstream in(std::string(PLOTTER_EXAMPLES_DIR) + "/demo.pdf", std::ios::binary);
    const std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(demo.size(), 1000u);
    const JobResult whole = reference_job(demo);
    test::TestMachine tm;
    JobResult behind_last_line = run_job(tm, "");
    for (std::size_t cut = 1; cut < demo.size() && !HasFailure(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const JobResult r = run_job(tm, demo.substr(0, cut));
        EXPECT_TRUE(r.screen.empty());
        if (demo[cut - 1] == '\n') {
            expect_goes_on_from(r, whole);
            behind_last_line = r;
        } else {
            expect_goes_on_from(behind_last_line, r);
        }
    }
    EXPECT_LE(tm.machine.heap.peak(), first_blocks);
}

}  // namespace
}  // namespace hardening
