// Cost of the board job against the size of the board: the plot job runs on
// the test machine (virtual clock, a line that answers every motion frame at
// once) for generated boards of 100, 1,000 and 10,000 components. The time
// per frame and per input byte should stay flat: the job grows linearly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "board/plot_job.h"
#include "frames.h"
#include "plotter/link.h"
#include "test_machine.h"

namespace {

std::filesystem::path board_path(std::int64_t components) {
    return std::filesystem::path(BENCH_BOARDS_DIR) / ("board_" + std::to_string(components) + ".pdf");
}

// Seconds per unit, shown as a time in the benchmark's report.
benchmark::Counter per_unit(double units) {
    return benchmark::Counter(units,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each job starts with the pen at the origin, as the first one does.
void run_job() {
    plotter::pos_x = 0;
    plotter::pos_y = 0;
    board::plot_job();
}

void plot_job_of_board(benchmark::State& state) {
    const std::filesystem::path board = board_path(state.range(0));
    std::error_code ec;
    const auto input_bytes = std::filesystem::file_size(board, ec);
    if (ec) {
        state.SkipWithError(("no board " + board.string()).c_str());
        return;
    }
    test::TestMachine tm;
    tm.machine.drives.redirect(board::board_file, board);
    plotter::uart_open();
    // One job untimed first: the line's record of sent bytes keeps its room
    // from then on, and the board file is in the page cache.
    run_job();
    // The job shows text only when it fails: then there is nothing to time.
    if (const std::string shown = tm.row_text(1); shown.find_first_not_of(' ') != std::string::npos) {
        state.SkipWithError(("the job failed: " + shown).c_str());
        return;
    }
    const std::size_t frames = tm.line.sent.size() / wire::frame_size;
    tm.line.clear_sent();
    for (auto _ : state) {
        run_job();
        state.PauseTiming();
        tm.line.clear_sent();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["per_frame"] = per_unit(static_cast<double>(frames));
    state.counters["per_input_byte"] = per_unit(static_cast<double>(input_bytes));
}

BENCHMARK(plot_job_of_board)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
