// The program run headless on the simulated plotter with virtual time:
// scripted keys, the screen file, the trace and the drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "e2e_support.h"

namespace {

using e2e::lines_of;

// Row r (1-based) of the screen file's characters, and its attributes.
std::string screen_row(const std::vector<std::string>& screen, int row) { return screen.at(row - 1); }
std::string attr_row(const std::vector<std::string>& screen, int row) { return screen.at(25 + row); }

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::vector<std::string> headless(const std::string& keys) {
    return {e2e::plotter_bin, "--simulate", "--fast",  "--headless", "--keys", keys,
            "--screen",       "screen.txt", "--trace", "trace.txt",  "--svg",  "plot.svg"};
}

// Carriage right, rails forward, then "Go to 0"; then the keys run out.
TEST(Headless, JogsAndGoToOriginThenKeysRunOut) {
    e2e::TempDir dir;
    const e2e::Finished f =
        e2e::run(headless("down,down,down,down,enter,up,up,enter,down,down,down,down,down,down,down,enter"),
                 dir.path());
    EXPECT_EQ(f.exit_code, 3) << f.err;
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.err,
              "plotter: simulated run: 7 frames (0 bad), 0 time-outs, drawn 0 steps, travel 160 steps, "
              "0.6 s (11 ticks)\n");

    // Each byte takes 1042 us at 9600 baud; the free command's pause is 500 ms.
    EXPECT_EQ(dir.read("trace.txt"),
              "0 > 41 5A 30 01 00 00 00 00 00 00 00 00 00 00 CC  # start\n"
              "0 > 41 5A 34 28 50 00 00 00 00 00 00 00 00 01 47  # carriage_right 40 speed 80\n"
              "0 < 06\n"
              "0 > 41 5A 31 28 50 00 00 00 00 00 00 00 00 01 44  # rails_forward 40 speed 80\n"
              "0 < 06\n"
              "1 > 41 5A 36 0A 50 00 00 00 00 00 00 00 00 01 2B  # carriage_up 10 speed 80\n"
              "1 < 06\n"
              "1 > 41 5A 32 28 50 00 00 00 00 00 00 00 00 01 45  # rails_back 40 speed 80\n"
              "1 < 06\n"
              "1 > 41 5A 33 28 50 00 00 00 00 00 00 00 00 01 46  # carriage_left 40 speed 80\n"
              "1 < 06\n"
              "2 > 41 5A 37 00 00 00 00 00 00 00 00 00 00 00 D2  # carriage_free\n");

    const std::vector<std::string> screen = lines_of(dir.read("screen.txt"));
    ASSERT_EQ(screen.size(), 51u);
    // The shorter position line leaves the end of the longer one standing.
    EXPECT_EQ(screen_row(screen, 1).rfind("x->0 y->0      ═══", 0), 0u) << screen_row(screen, 1);
    EXPECT_NE(screen_row(screen, 14).find("║                        Go to 0                       ║"),
              std::string::npos);
    // "Go to 0" highlighted: black on light grey between the red borders.
    EXPECT_EQ(attr_row(screen, 14).substr(24, 112), "04" + repeat("70", 54) + "04");
    EXPECT_NE(dir.read("plot.svg").find("<svg"), std::string::npos);
}

TEST(Headless, ExitCommandEndsWithCodeZeroAndARedScreen) {
    e2e::TempDir dir;
    const e2e::Finished f =
        e2e::run(headless("down,down,down,down,down,down,down,down,down,down,down,enter"), dir.path());
    EXPECT_EQ(f.exit_code, 0) << f.err;
    const std::vector<std::string> trace = lines_of(dir.read("trace.txt"));
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[1], "0 > 41 5A 30 00 00 00 00 00 00 00 00 00 00 00 CB  # stop");
    const std::vector<std::string> screen = lines_of(dir.read("screen.txt"));
    ASSERT_EQ(screen.size(), 51u);
    const std::string red_on_black = repeat("04", 80);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(screen_row(screen, row), std::string(80, ' ')) << row;
        EXPECT_EQ(attr_row(screen, row), red_on_black) << row;
    }
}

// The whole plot job on a sample board, reached by --board or through a
// mapped drive (whose path components match ignoring case): the logs land
// in the current folder and the simulated plotter draws.
TEST(Headless, PlotJobOnTheDemoBoard) {
    const std::string board = std::string(EXAMPLES_DIR) + "/demo.pdf";
    if (!std::filesystem::exists(board)) GTEST_SKIP() << "no " << board;
    e2e::TempDir dir;
    const std::filesystem::path drive = dir.path() / "drive-d";
    std::filesystem::create_directories(drive / "WORK" / "Plotter" / "pcad");
    std::filesystem::copy_file(board, drive / "WORK" / "Plotter" / "pcad" / "COMM2_P.PDF");
    const std::vector<std::string> ways[] = {{"--board", board}, {"--drive", "D=" + drive.string()}};
    for (const std::vector<std::string>& way : ways) {
        std::filesystem::remove(dir.file("p_pars_2.log"));
        std::filesystem::remove(dir.file("p_parser.log"));
        std::vector<std::string> argv =
            headless("down,down,down,down,down,down,down,down,down,down,enter");  // "test"
        argv.insert(argv.end(), way.begin(), way.end());
        const e2e::Finished f = e2e::run(argv, dir.path());
        EXPECT_EQ(f.exit_code, 3) << f.err;
        EXPECT_TRUE(std::filesystem::exists(dir.file("p_pars_2.log"))) << way[0];
        EXPECT_TRUE(std::filesystem::exists(dir.file("p_parser.log"))) << way[0];
        EXPECT_EQ(f.err.find("drawn 0 steps"), std::string::npos) << f.err;
        EXPECT_NE(f.err.find(" frames (0 bad), 0 time-outs,"), std::string::npos) << f.err;
    }
}

}  // namespace
