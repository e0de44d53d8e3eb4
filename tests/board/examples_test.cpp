// The sample boards of examples/ are read whole by this reader and plot
// without a message; the demo board's logs are the committed ones.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "board/plot_job.h"
#include "board_fixture.h"
#include "lines_of.h"

namespace board_test {
namespace {

struct ExampleCase {
    const char* file;
    int instances;
    int pads;
    int records;  // the outline and the solder wires
    std::size_t most_frames;
};

void PrintTo(const ExampleCase& c, std::ostream* out) { *out << c.file; }

class Examples : public BoardTest, public ::testing::WithParamInterface<ExampleCase> {};

TEST_P(Examples, PlotWholeAndQuietly) {
    const ExampleCase& c = GetParam();
    tm.machine.drives.redirect(board::board_file, std::string(PLOTTER_EXAMPLES_DIR) + "/" + c.file);
    board::plot_job();
    EXPECT_TRUE(screen_lines().empty());
    const std::string pads_log = tm.read_file("p_pars_2.log");
    EXPECT_EQ(test::occurrences(pads_log, "x0,y0 ["), static_cast<std::size_t>(c.instances));
    EXPECT_EQ(test::occurrences(pads_log, "X>"), static_cast<std::size_t>(c.pads));
    EXPECT_TRUE(tm.read_file("p_parser.log").ends_with(std::to_string(c.records) + "\r\n"));
    EXPECT_LE(sent().size(), c.most_frames);
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Boards, Examples,
                         ::testing::Values(ExampleCase{"demo.pdf", 9, 22, 13, 500},
                                           ExampleCase{"controller_board.pdf", 48, 308, 234, 6000}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             name.erase(name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

std::string expected_log(const std::string& name) {
    std::ifstream in(std::string(PLOTTER_EXPECTED_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every line of both logs, byte for byte: the net names behind continued
// wires, the Cyrillic texts in CP866, the CR LF line ends.
class DemoBoard : public BoardTest {};

TEST_F(DemoBoard, WritesTheExpectedLogs) {
    tm.machine.drives.redirect(board::board_file, std::string(PLOTTER_EXAMPLES_DIR) + "/demo.pdf");
    board::plot_job();
    EXPECT_EQ(tm.read_file("p_pars_2.log"), expected_log("demo_p_pars_2.expected"));
    EXPECT_EQ(tm.read_file("p_parser.log"), expected_log("demo_p_parser.expected"));
}

}  // namespace
}  // namespace board_test
