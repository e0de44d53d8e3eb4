// The net pass: its log, the wire records it stores, and where it stops.
#include <ostream>
#include <string>
#include <vector>

#include "board/nets.h"
#include "board/pdif_lines.h"
#include "board/pdif_lists.h"
#include "board/plot_job.h"
#include "board_fixture.h"

namespace board_test {
namespace {

using namespace board;

const char* const gnd_board = board_test::gnd_with_continued_wire;

const char* const gnd_log = R"(размеры пп
{0 0 4000 3000}

размеры пп преобразованные
{0 0 4000 0 4000 3000 0 3000 0 0}


[GND]
[Ly "SOLDER"]
{W 100 200 1100 200}
{W 1100 200 1100 900 1500 900 1500 1200}

общее количество проводников (net): 3
)";

// A board without outline whose one net holds the given solder lines.
std::string solder_board(const std::string& lines) {
    return "{ANNOTATE\n}\n{NET_DEF\n{N N1\n[Ly \"SOLDER\"]\n" + lines + "}\n}\n";
}

std::string count_line(int records) {
    return dos_text("\nобщее количество проводников (net): " + std::to_string(records) + "\n");
}

class Nets : public BoardTest {
protected:
    Nets() { EXPECT_TRUE(obtain_wire_store()); }
    void run(const std::string& board) {
        write_board(board);
        read_nets(board_file);
    }
    std::string log() const { return tm.read_file("p_parser.log"); }
    std::vector<float> stored() const { return {wire_store, wire_store + wire_next}; }
};

TEST_F(Nets, WorkedExampleLogsAndStoresOutlineAndSolderWires) {
    run(gnd_board);
    EXPECT_EQ(log(), dos_text(gnd_log));
    EXPECT_EQ(wire_count, 3u);
    EXPECT_EQ(wire_next * sizeof(float), 100u);
    EXPECT_EQ(stored(), (std::vector<float>{5, 0,    0,   4000, 0,   4000, 3000, 0,    3000, 0, 0,  //
                                            2, 100,  200, 1100, 200,                                //
                                            4, 1100, 200, 1100, 900, 1500, 900,  1500, 1200}));
    EXPECT_TRUE(screen_lines().empty());
}

TEST_F(Nets, OutlineLinesBecomeClosedRectangles) {
    const struct {
        const char* line;
        const char* outline_text;
    } cases[] = {
        {"{R 0 0 4000 3000}", "0 0 4000 0 4000 3000 0 3000 0 0"},
        {"{R 100 200}", "100 200 100 200 100 100 100 100 100 200"},
        {"{R 5 10 4000 3000}", "5 10 4000 10 4000 3000 5 3000 5 10"},
        {"{R 1 2 3 4 5 6}", "1 2 3 2 3 4 1 4 1 2"},
        {"{R}", "         "},
    };
    for (const auto& c : cases) {
        wire_next = wire_count = 0;
        run(std::string("{ANNOTATE\n") + c.line + "\n}\n");
        const std::string taken = std::string(c.line).substr(3, std::string(c.line).size() - 4);
        EXPECT_EQ(log(), dos_text("размеры пп\n{" + taken + "}\n\nразмеры пп преобразованные\n{" +
                                  c.outline_text + "}\n\n") +
                             count_line(1))
            << c.line;
        EXPECT_EQ(wire_store[0], 5.0f) << c.line;
    }
}

// The Russian texts as the bytes of code page 866, written out rather than
// converted by the program's own table.
TEST_F(Nets, RussianTextsAreWrittenInCodePage866) {
    run("{ANNOTATE\n{R 0 0 1 1}\n}\n");
    EXPECT_EQ(
        log(),
        // размеры пп
        "\xE0\xA0\xA7\xAC\xA5\xE0\xEB \xAF\xAF\r\n{0 0 1 1}\r\n\r\n"
        // размеры пп преобразованные
        "\xE0\xA0\xA7\xAC\xA5\xE0\xEB \xAF\xAF \xAF\xE0\xA5\xAE\xA1\xE0\xA0\xA7\xAE\xA2\xA0\xAD\xAD\xEB\xA5"
        "\r\n{0 0 1 0 1 1 0 1 0 0}\r\n\r\n"
        // общее количество проводников
        "\r\n\xAE\xA1\xE9\xA5\xA5 \xAA\xAE\xAB\xA8\xE7\xA5\xE1\xE2\xA2\xAE "
        "\xAF\xE0\xAE\xA2\xAE\xA4\xAD\xA8\xAA\xAE\xA2 (net): 1\r\n");
}

TEST_F(Nets, TwoOutlinesComeFirstAndTheCountIncludesThem) {
    run("{ANNOTATE\n{R 0 0 10 10}\n{R 20 20 30 30}\n}\n{NET_DEF\n{N A\n[Ly \"SOLDER\"]\n{W 1 1 2 2}\n}\n}\n");
    EXPECT_EQ(wire_count, 3u);
    EXPECT_EQ(wire_store[0], 5.0f);
    EXPECT_EQ(wire_store[1 + 10 + 1], 20.0f);
    EXPECT_EQ(std::vector<float>(wire_store + 22, wire_store + 27), (std::vector<float>{2, 1, 1, 2, 2}));
    EXPECT_TRUE(log().ends_with(count_line(3)));
}

struct WireCase {
    const char* name;
    const char* lines;   // the solder lines of one net
    const char* logged;  // what the log holds behind the solder line
    std::vector<float> records;
};

void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

class WireLines : public Nets, public ::testing::WithParamInterface<WireCase> {};

TEST_P(WireLines, LogAndRecords) {
    const WireCase& c = GetParam();
    run(solder_board(c.lines));
    EXPECT_EQ(log(), dos_text(std::string("\n[N1]\n[Ly \"SOLDER\"]\n") + c.logged) +
                         count_line(static_cast<int>(wire_count)));
    EXPECT_EQ(stored(), c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireLines,
    ::testing::Values(
        WireCase{"SingleLine", "{W 100 200 1100 200}\n", "{W 100 200 1100 200}\n", {2, 100, 200, 1100, 200}},
        WireCase{
            "ContinuedOverThreeLines", "{w 5 6\n7 8\n9 10}\n", "{W 5 6 7 8 9 10}\n", {3, 5, 6, 7, 8, 9, 10}},
        // A blank at a line end, or a closing brace on a line of its own,
        // makes an empty token: one more number 0.
        WireCase{"ContinuedAfterATrailingBlank", "{W 1 2 \n3 4}\n", "{W 1 2  3 4}\n", {2.5, 1, 2, 0, 3, 4}},
        WireCase{"ClosingBraceOnItsOwnLine", "{W 1 2\n}\n", "{W 1 2 }\n", {1.5, 1, 2, 0}},
        // The character behind a continued wire's brace is dropped, so the
        // rest of that line is read as a line of its own.
        WireCase{"WireBehindTheBraceOfAContinuedOne",
                 "{W 1 2\n3 4} {W 5 6 7 8}\n",
                 "{W 1 2 3 4}\n{W 5 6 7 8}\n",
                 {2, 1, 2, 3, 4, 2, 5, 6, 7, 8}},
        WireCase{"BlankBeforeTheClosingBrace", "{W 1 2 }\n", "{W 1 2 }\n", {1.5, 1, 2, 0}},
        // Whether the line ends in its brace is judged on the line as read,
        // before the "{W" test cut it at position 2.
        WireCase{"BraceRightBehindTheKeyword", "{W}\n", "{W }\n", {0.5, 0}},
        WireCase{"ComponentSideWiresAreSkippedUntilSolderAgain",
                 "{W 1 1 2 2}\n[Ly \"COMP\"]\n{W 3 3 4 4}\n[ly \"solder\"]\n{W 5 5 6 6}\n",
                 "{W 1 1 2 2}\n[ly \"solder\"]\n{W 5 5 6 6}\n",
                 {2, 1, 1, 2, 2, 2, 5, 5, 6, 6}},
        WireCase{"OtherLinesAreSkipped", "{Tx 1 2}\n{W 7 8 9 10}\n", "{W 7 8 9 10}\n", {2, 7, 8, 9, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// The closing brace of a continued wire closes a level of the net and of
// the net block: the net ends at its own brace, the next net is read as
// one, and the line behind the net block is not read.
TEST_F(Nets, AContinuedWireCountsItsClosingBrace) {
    run("{ANNOTATE\n}\n{NET_DEF\n{N A\n[Ly \"SOLDER\"]\n{W 1 2\n3 4}\n}\n{N B\n[Ly \"SOLDER\"]\n{W 5 6 7 "
        "8}\n}\n}\n"
        "{N BEHIND\n}\n");
    EXPECT_EQ(log(), dos_text("\n[A]\n[Ly \"SOLDER\"]\n{W 1 2 3 4}\n"
                              "\n[B]\n[Ly \"SOLDER\"]\n{W 5 6 7 8}\n") +
                         count_line(2));
}

TEST_F(Nets, KeywordsMatchInAnyCaseButOnlyFromTheFirstColumnAndWhole) {
    run("{annotate\n{r 1 2 3 4}\n}\n{net_def\n{n a\n[LY \"solder\"]\n{W 1 1 2 2}\n}\n}\n");
    EXPECT_EQ(wire_count, 2u);
    EXPECT_NE(log().find("[LY \"solder\"]\r\n"), std::string::npos);
    for (const char* start : {"{ANNOTATE \n", " {ANNOTATE\n"}) {
        wire_next = wire_count = 0;
        run(std::string(start) + "{R 1 2 3 4}\n}\n{NET_DEF\n{N A\n}\n}\n");
        EXPECT_EQ(log(), count_line(0)) << start;
    }
}

TEST_F(Nets, NetsWithoutSolderSectionLogTheirNameOnly) {
    run("{ANNOTATE\n}\n{NET_DEF\n{N LONG_NAME\n[Ly \"COMP\"]\n{W 1 1 2 2}\n}\n{N\n}\n}\n");
    EXPECT_EQ(log(), dos_text("\n[LONG_NAME]\n\n[]\n") + count_line(0));
    EXPECT_EQ(wire_count, 0u);
}

// The DOS store holds 1696 floats; 3000 wires are stored all.
TEST_F(Nets, ThreeThousandWiresAreStoredAll) {
    std::string wires;
    for (int i = 0; i < 3000; ++i) wires += "{W " + std::to_string(i) + " 0 " + std::to_string(i) + " 100}\n";
    run("{ANNOTATE\n{R 0 0 4000 3000}\n}\n" + solder_board(wires).substr(12));
    EXPECT_EQ(wire_count, 3001u);
    EXPECT_EQ(wire_next, 11u + 3000 * 5);
    EXPECT_EQ(std::vector<float>(wire_store + wire_next - 5, wire_store + wire_next),
              (std::vector<float>{2, 2999, 0, 2999, 100}));
    EXPECT_TRUE(log().ends_with(dos_text("{W 2999 0 2999 100}\n") + count_line(3001)));
}

TEST_F(Nets, AStoreThatCannotGrowStopsThePassWithItsCountLine) {
    std::string wires;
    for (int i = 0; i < 400; ++i) wires += "{W 1 2 3 4}\n";
    tm.machine.heap.set_limit(tm.machine.heap.in_use() + line_buffer_bytes);
    run(solder_board(wires));
    // 1696 floats hold 339 records of five.
    EXPECT_EQ(wire_count, 339u);
    EXPECT_TRUE(log().ends_with(dos_text("{W 1 2 3 4}\n") + count_line(339)));
    EXPECT_EQ(screen_lines(), std::vector<std::string>{"нет памяти: файл платы прочитан не полностью"});
    release_wire_store();
    EXPECT_EQ(tm.machine.heap.in_use(), 0u);
}

// Cut behind any line, the pass ends where the file does, with its count
// line: the log is the beginning of that of the whole file, and it counts
// the records it shows.
TEST_F(Nets, TheFileEndingBehindAnyLineEndsThePassWithItsCount) {
    const std::string board = std::string("{SUBCOMP\n}\n") + gnd_board;
    const std::string full_body =
        dos_text(gnd_log).substr(0, dos_text(gnd_log).size() - count_line(3).size());
    for (std::size_t cut = board.find('\n'); cut != std::string::npos; cut = board.find('\n', cut + 1)) {
        wire_next = wire_count = 0;
        run(board.substr(0, cut + 1));
        const std::string text = log();
        const std::string counted = count_line(static_cast<int>(wire_count));
        ASSERT_TRUE(text.ends_with(counted)) << "cut at " << cut << ":\n" << text;
        const std::string body = text.substr(0, text.size() - counted.size());
        EXPECT_TRUE(full_body.starts_with(body)) << "cut at " << cut << ":\n" << text;
        std::size_t shown = 0;
        for (const char* record : {"{W ", "\r\n{0 0 4000 0"})
            for (std::size_t at = body.find(record); at != std::string::npos; at = body.find(record, at + 1))
                ++shown;
        EXPECT_EQ(shown, wire_count) << "cut at " << cut;
    }
    EXPECT_TRUE(screen_lines().empty());
}

TEST_F(Nets, AFileEndingInsideAContinuedWireDropsThatWire) {
    run("{ANNOTATE\n}\n{NET_DEF\n{N N1\n[Ly \"SOLDER\"]\n{W 1 1 2 2}\n{W 3 3\n4 4\n5 5");
    EXPECT_EQ(log(), dos_text("\n[N1]\n[Ly \"SOLDER\"]\n{W 1 1 2 2}\n") + count_line(1));
    EXPECT_EQ(stored(), (std::vector<float>{2, 1, 1, 2, 2}));
}

TEST_F(Nets, ABoardWithoutNetBlockOrAnnotationEndsAtTheFileEnd) {
    for (const char* board :
         {"", "{ANNOTATE\n{R 0 0 1 1}\n}\n", "{NET_DEF\n{N A\n[Ly \"SOLDER\"]\n{W 1 1 2 2}\n}\n}\n"}) {
        wire_next = wire_count = 0;
        run(board);
        EXPECT_TRUE(log().ends_with(count_line(static_cast<int>(wire_count)))) << board;
    }
    EXPECT_EQ(wire_count, 0u);
}

TEST_F(Nets, OpenFailuresSayWhichFile) {
    read_nets(board_file);
    EXPECT_EQ(tm.read_file("p_parser.log"), "");
    EXPECT_TRUE(std::filesystem::exists(tm.dir / "p_parser.log"));
    write_board(gnd_board);
    tm.write_file("not_a_folder", "");
    tm.machine.drives.set_current(tm.dir / "not_a_folder");
    read_nets(board_file);
    EXPECT_EQ(screen_lines(), (std::vector<std::string>{"file open error", "log file open error"}));
    EXPECT_EQ(wire_count, 0u);
}

}  // namespace
}  // namespace board_test
