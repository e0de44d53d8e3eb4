// The board job in an order of short travel: the same ink as the board
// file's order (every unit step drawn with the pen down, and only those),
// the same logs, the same frames on every run, and far less travel.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <tuple>

#include "board/plot_job.h"
#include "board/plot_order.h"
#include "board_fixture.h"
#include "generated_board.h"
#include "pc/machine.h"
#include "plotter/link.h"
#include "sim/controller.h"

namespace board_test {
namespace {

// A unit step drawn: its lower end and its axis (0 for X, 1 for Y).
using UnitStep = std::tuple<std::int64_t, std::int64_t, int>;

struct Job {
    std::string bytes;
    std::string pads_log, nets_log;
    std::set<UnitStep> drawn;
    std::uint64_t drawn_length = 0;
    std::uint64_t travel = 0;
};

void add_unit_steps(const sim::Segment& s, std::set<UnitStep>& drawn) {
    const int axis = s.from.x == s.to.x ? 1 : 0;
    const std::int64_t from = axis ? s.from.y : s.from.x, to = axis ? s.to.y : s.to.x;
    for (std::int64_t v = std::min(from, to); v < std::max(from, to); ++v)
        drawn.insert(axis ? UnitStep{s.from.x, v, 1} : UnitStep{v, s.from.y, 0});
}

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BoardCase {
    const char* name;
    std::string text;
    // Travel under short, at most this part of the nearest-first order's.
    double most_of_nearest;
};

void PrintTo(const BoardCase& c, std::ostream* out) { *out << c.name; }

class PlotOrders : public BoardTest, public ::testing::WithParamInterface<BoardCase> {
protected:
    // `quiet`: the job shows no message (it had the memory it needs).
    Job run(const char* order, bool quiet = true) {
        tm.machine.environment[board::order_variable] = order;
        plotter::pos_x = 0;
        plotter::pos_y = 0;
        tm.line.clear_sent();
        for (const char* log : {"p_pars_2.log", "p_parser.log"}) std::filesystem::remove(tm.dir / log);
        board::plot_job();
        Job job;
        const std::vector<std::uint8_t> sent = tm.line.sent_bytes();
        job.bytes.assign(sent.begin(), sent.end());
        job.pads_log = tm.read_file("p_pars_2.log");
        job.nets_log = tm.read_file("p_parser.log");
        sim::Controller pen;
        for (std::uint8_t byte : sent) pen.receive(byte, 0);
        for (const sim::Segment& s : pen.drawing().segments)
            if (s.drawn) add_unit_steps(s, job.drawn);
        job.drawn_length = pen.stats().drawn_length;
        job.travel = pen.stats().travel_length;
        EXPECT_EQ(pen.stats().bad_frames, 0u);
        if (quiet) {
            EXPECT_TRUE(screen_lines().empty());
        }
        EXPECT_EQ(tm.machine.heap.blocks(), 0u);
        return job;
    }
};

TEST_P(PlotOrders, ShortOrderDrawsTheSameInkWithLessTravel) {
    write_board(GetParam().text);
    const Job file = run(board::order_file_name);
    const Job nearest = run(board::order_nearest_name);
    const Job shortest = run(board::order_short_name);
    ASSERT_FALSE(file.drawn.empty());
    for (const Job* job : {&nearest, &shortest}) {
        EXPECT_EQ(job->drawn, file.drawn);
        EXPECT_EQ(job->drawn_length, file.drawn_length);  // no step drawn twice that was drawn once
        EXPECT_EQ(job->pads_log, file.pads_log);
        EXPECT_EQ(job->nets_log, file.nets_log);
        EXPECT_NE(job->bytes, file.bytes);
    }
    EXPECT_LE(static_cast<double>(shortest.travel),
              GetParam().most_of_nearest * static_cast<double>(nearest.travel))
        << "short " << shortest.travel << ", nearest " << nearest.travel << ", file " << file.travel;
    EXPECT_LT(shortest.travel, file.travel);
    // The same board and order give the same frames again.
    EXPECT_EQ(run(board::order_short_name).bytes, shortest.bytes);
}

std::string example(const char* name) { return read_whole(std::string(PLOTTER_EXAMPLES_DIR) + "/" + name); }

// The demo board's nearest-first order is already as short as the
// exchanges can make it; the larger boards' is not.
INSTANTIATE_TEST_SUITE_P(Boards, PlotOrders,
                         ::testing::Values(BoardCase{"Demo", example("demo.pdf"), 1.0},
                                           BoardCase{"ControllerBoard", example("controller_board.pdf"), 0.9},
                                           BoardCase{"Generated60", generated_board(7, 60), 0.9},
                                           BoardCase{"Generated150", generated_board(11, 150), 0.9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The job ended at any frame, or the heap failing at any of its requests:
// the stores go back to the heap, and a job whose passes read the whole
// board (the logs say so) draws the same ink, however little room was left
// to work the order out.
TEST_F(PlotOrders, ShortOrderGivesItsMemoryBackAndKeepsTheInkWhateverFails) {
    write_board(example("demo.pdf"));
    const Job file = run(board::order_file_name);
    const Job whole = run(board::order_short_name);
    for (std::size_t granted = 0; granted < 40; ++granted) {
        SCOPED_TRACE(granted);
        tm.machine.heap.fail_after(granted);
        const Job job = run(board::order_short_name, false);
        if (job.pads_log == file.pads_log && job.nets_log == file.nets_log) {
            EXPECT_EQ(job.drawn, file.drawn) << job.bytes.size() << " bytes; " << tm.row_text(1);
        }
    }
    tm.machine.heap.fail_after(std::numeric_limits<std::size_t>::max());
    const std::size_t frames = whole.bytes.size() / plotter::frame_size;
    for (std::size_t end_at : {std::size_t{0}, std::size_t{1}, frames / 2, frames - 1}) {
        SCOPED_TRACE(end_at);
        std::size_t started = 0;
        tm.machine.on_frame_start = [&] {
            if (started++ == end_at) throw pc::CommandAborted{};
        };
        EXPECT_THROW(run(board::order_short_name), pc::CommandAborted);
        tm.machine.on_frame_start = nullptr;
        const std::vector<std::uint8_t> sent = tm.line.sent_bytes();
        EXPECT_EQ(std::string(sent.begin(), sent.end()), whole.bytes.substr(0, end_at * plotter::frame_size));
        EXPECT_EQ(tm.machine.heap.blocks(), 0u);
    }
}

// A value that names no order, or none, is the board file's order: the
// frames of the job as it always was.
TEST_F(BoardTest, AnyOtherOrderNameIsTheFilesOrder) {
    write_board(std::string(r1206_turned_once) + gnd_with_continued_wire);
    board::plot_job();
    const std::vector<std::string> plain = sent();
    for (const char* name : {"file", "", "SHORT", "shortest"}) {
        tm.machine.environment[board::order_variable] = name;
        plotter::pos_x = 0;
        plotter::pos_y = 0;
        tm.line.clear_sent();
        board::plot_job();
        EXPECT_EQ(sent(), plain) << name;
    }
}

}  // namespace
}  // namespace board_test
