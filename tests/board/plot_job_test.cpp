// The plot job: pads, then the outline and the solder wires as polylines,
// and what it shows and leaves behind when something fails.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "board/plot_job.h"
#include "board_fixture.h"
#include "pc/machine.h"
#include "plotter/link.h"

namespace board_test {
namespace {

using Frames = std::vector<std::string>;

const char* const component_section = board_test::r1206_turned_once;

const char* const gnd_nets = board_test::gnd_with_continued_wire;

// A drawn segment as the job sends it: the move, then the pen up and free.
Frames line_to(const std::string& move) { return {move, "up 10", "free"}; }

const Frames pads = Frames{"up 10", "F 527", "R 271"} + pad() + Frames{"up 10", "F 19"} + pad();

// The three records behind the first travel move.
const Frames gnd_traces_after_first_travel =
    Frames{"free"} + line_to("R 1081") + line_to("F 811") + line_to("L 1081") + line_to("B 811") +
    Frames{"up 10", "F 55", "R 28", "free"} + line_to("R 270") + Frames{"up 10", "free"} + line_to("F 189") +
    line_to("R 108") + line_to("F 81");

class PlotJob : public BoardTest {
protected:
    void run(const std::string& board) {
        write_board(board);
        board::plot_job();
    }
    bool exists(const char* name) const { return std::filesystem::exists(tm.dir / name); }
};

TEST_F(PlotJob, WorkedExampleDrawsTheOutlineThenTheWires) {
    run(gnd_nets);
    EXPECT_EQ(sent(), Frames{"up 10"} + gnd_traces_after_first_travel);
    EXPECT_EQ(tm.read_file("p_pars_2.log"), "");
    EXPECT_TRUE(screen_lines().empty());
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

// The first travel of the traces starts where the last pad left the pen.
TEST_F(PlotJob, PadsComeFirstThenTheTracesFromWhereThePenStands) {
    run(std::string(component_section) + gnd_nets);
    const Frames expected = pads + Frames{"up 10", "B 562", "L 271"} + gnd_traces_after_first_travel;
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

// The operator may end the job at the start of any frame. Nothing more goes
// out, what went out is the uninterrupted job's up to there, the stores are
// back on the heap, and both logs are closed with whole lines only.
TEST_F(PlotJob, EndedAtAFrameLeavesNoStoreAndWholeLogLines) {
    run(std::string(component_section) + gnd_nets);
    const Frames whole = sent();
    for (std::size_t end_at :
         {std::size_t{0}, std::size_t{4}, std::size_t{12}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(end_at);
        tm.line.clear_sent();
        plotter::pos_x = 0;  // each run starts where the whole one did
        plotter::pos_y = 0;
        std::size_t started = 0;
        tm.machine.on_frame_start = [&] {
            if (started++ == end_at) throw pc::CommandAborted{};
        };
        EXPECT_THROW(board::plot_job(), pc::CommandAborted);
        tm.machine.on_frame_start = nullptr;
        EXPECT_EQ(sent(), Frames(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(end_at)));
        EXPECT_EQ(tm.machine.heap.blocks(), 0u);
        for (const char* log : {"p_pars_2.log", "p_parser.log"}) {
            const std::string text = tm.read_file(log);
            EXPECT_TRUE(text.empty() || text.back() == '\n') << log << ": " << text;
        }
    }
}

// A large board of lines that plot nothing gives the host its turns while
// it is read, so that a stop signal ends the job at once, files and stores
// given back.
TEST_F(PlotJob, StopSignalEndsTheReadingOfALargeBoard) {
    std::string board = "{COMPONENT\n";
    while (board.size() < (std::size_t{4} << 20)) board += "nothing to plot on this line at all\n";
    write_board(board);
    int turns = 0;
    tm.machine.on_busy = [&] {
        if (++turns == 2) throw pc::Halt{130};
    };
    EXPECT_THROW(board::plot_job(), pc::Halt);
    EXPECT_EQ(turns, 2);
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
    EXPECT_TRUE(sent().empty());
}

struct TraceCase {
    const char* name;
    const char* nets;
    Frames frames;
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

class Traces : public PlotJob, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(Traces, Frames) {
    run(GetParam().nets);
    EXPECT_EQ(sent(), GetParam().frames);
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Traces,
    ::testing::Values(
        TraceCase{"OnePointRecordIsATravelOnly",
                  "{ANNOTATE\n}\n{NET_DEF\n{N A\n[Ly \"SOLDER\"]\n{W 100 100}\n}\n}\n",
                  {"up 10", "F 28", "R 28", "free"}},
        TraceCase{
            "OutlineWithoutWires", "{ANNOTATE\n{R 0 0 100 100}\n}\n{NET_DEF\n}\n",
            Frames{"up 10", "free"} + line_to("R 28") + line_to("F 28") + line_to("L 28") + line_to("B 28")},
        TraceCase{"NoRecordsNoFrames", "{ANNOTATE\n}\n{NET_DEF\n{N A\n[Ly \"SOLDER\"]\n}\n}\n", {}},
        // An odd count of numbers: the whole points are drawn and the next
        // record is read from its own start; half a point alone draws nothing.
        TraceCase{
            "OddRecordsDrawTheirWholePoints",
            "{ANNOTATE\n}\n{NET_DEF\n{N A\n[Ly \"SOLDER\"]\n{W 100 100 200}\n{W 7}\n{W 0 0 100 0}\n}\n}\n",
            Frames{"up 10", "F 28", "R 28", "free"} + Frames{"up 10", "B 28", "L 28", "free"} +
                line_to("R 28")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotJob, AMissingBoardFileIsReportedByBothPasses) {
    board::plot_job();
    EXPECT_EQ(screen_lines(), (std::vector<std::string>{"file open error", "file open error"}));
    EXPECT_TRUE(exists("p_pars_2.log"));
    EXPECT_TRUE(exists("p_parser.log"));
    EXPECT_EQ(tm.read_file("p_pars_2.log"), "");
    EXPECT_EQ(tm.read_file("p_parser.log"), "");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

TEST_F(PlotJob, ALogThatCannotBeCreatedIsReportedByBothPasses) {
    write_board(std::string(component_section) + gnd_nets);
    tm.write_file("plain_file", "");
    tm.machine.drives.set_current(tm.dir / "plain_file");
    board::plot_job();
    EXPECT_EQ(screen_lines(), (std::vector<std::string>{"log file open error", "log file open error"}));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

TEST_F(PlotJob, NoMemoryForThePinStore) {
    tm.machine.heap.fail_after(0);
    run(std::string(component_section) + gnd_nets);
    EXPECT_EQ(screen_lines(), std::vector<std::string>{"нет памяти под буфер данных (0)"});
    EXPECT_FALSE(exists("p_pars_2.log"));
    EXPECT_FALSE(exists("p_parser.log"));
    EXPECT_TRUE(sent().empty());
}

// The pin store and the component pass's line buffer are granted.
TEST_F(PlotJob, NoMemoryForTheWireStoreAfterThePads) {
    tm.machine.heap.fail_after(2);
    run(std::string(component_section) + gnd_nets);
    EXPECT_EQ(screen_lines(), std::vector<std::string>{"нет памяти под буфер данных"});
    EXPECT_EQ(sent(), pads);
    EXPECT_FALSE(exists("p_parser.log"));
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

TEST_F(PlotJob, NoMemoryForALineBuffer) {
    tm.machine.heap.fail_after(1);
    run(std::string(component_section) + gnd_nets);
    EXPECT_EQ(screen_lines(), (std::vector<std::string>{"нет памяти: файл платы прочитан не полностью",
                                                        "нет памяти под буфер данных"}));
    EXPECT_EQ(tm.read_file("p_pars_2.log"), "");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

// A board larger than the DOS blocks is plotted whole: 3000 wires.
TEST_F(PlotJob, ThreeThousandWiresArePlottedAll) {
    std::string wires;
    for (int i = 0; i < 3000; ++i)
        wires += "{W 0 " + std::to_string(10 * i) + " 100 " + std::to_string(10 * i) + "}\n";
    run("{ANNOTATE\n}\n{NET_DEF\n{N A\n[Ly \"SOLDER\"]\n" + wires + "}\n}\n");
    const Frames frames = sent();
    EXPECT_EQ(frames.size(), 3000u * 7 - 2);  // the first wire starts where the pen stands
    const Frames last_wire = Frames{"up 10", "F 3", "L 28", "free"} + line_to("R 28");
    EXPECT_EQ(Frames(frames.end() - 7, frames.end()), last_wire);
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

}  // namespace
}  // namespace board_test
