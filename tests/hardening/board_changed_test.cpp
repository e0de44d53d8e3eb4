// The board file changes under the plot job, between its two passes or while
// the first one reads: the job plots nothing of the second board, stops with
// its files closed and its stores released, and tells the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "board/plot_job.h"
#include "board_fixture.h"
#include "job_watch.h"
#include "pc/link_observer.h"

namespace hardening {
namespace {

namespace fs = std::filesystem;
using Frames = std::vector<std::string>;
using board_test::pad;
using board_test::operator+;

// The worked board; its second version differs in the outline only, with
// the same size, so that only the file's time tells the two apart.
const std::string small_board =
    std::string(board_test::r1206_turned_once) + board_test::gnd_with_continued_wire;

// The same with a long run of skipped lines behind U1 and a second instance
// U2 behind them: the first pass is still reading when U1's pads are drawn.
// Its second version also moves U2.
std::string large_board() {
    std::string filler;
    for (int i = 0; i < 3000; ++i) filler += "skipped line of the component section\n";
    std::string board = small_board;
    const std::string u2 = "{I U2\n{Pl 3000 2000}\n{Ro 1}\n}\n";
    board.insert(board.find("}\n{ANNOTATE"), filler + u2);
    return board;
}

std::string second_version(std::string board) {
    auto swap = [&](const std::string& from, const std::string& to) {
        if (const auto at = board.find(from); at != std::string::npos) board.replace(at, from.size(), to);
    };
    swap("{R 0 0 4000 3000}", "{R 0 0 2000 3000}");
    swap("{Pl 3000 2000}", "{Pl 5000 2000}");
    return board;
}

enum class Change { truncate, rewrite, replace };

struct ChangeCase {
    const char* name;
    bool large;
    Change change;
    Frames frames;         // what the job sends: of the first version only
    const char* last_pad;  // the last line of the component log
    bool net_log_opened;   // the net pass found the change at its open: its log is empty
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

// U1's two pads, then U2's where the first pass read the old file whole.
const Frames u1_pads = Frames{"up 10", "F 527", "R 271"} + pad() + Frames{"up 10", "F 19"} + pad();
const Frames u1_and_u2_pads =
    u1_pads + Frames{"up 10", "B 35", "R 540"} + pad() + Frames{"up 10", "F 19"} + pad();

const char* const u1_last = "X>271 Y>554 \r\n";

const ChangeCase change_cases[] = {
    {"TruncatedBetweenThePasses", false, Change::truncate, u1_pads, u1_last, true},
    {"RewrittenBetweenThePassesWithTheSameSize", false, Change::rewrite, u1_pads, u1_last, true},
    // Same size and time: only the inode tells the new file.
    {"ReplacedByMoveBetweenThePasses", false, Change::replace, u1_pads, u1_last, true},
    {"TruncatedWhileTheFirstPassReads", true, Change::truncate, u1_pads, u1_last, false},
    {"RewrittenWhileTheFirstPassReads", true, Change::rewrite, u1_pads, u1_last, false},
    // The open file is still the old one, read whole; the net pass meets the new one.
    {"ReplacedByMoveWhileTheFirstPassReads", true, Change::replace, u1_and_u2_pads, "X>811 Y>554 \r\n", true},
};

// Makes the change at the first pause of the job, the free of U1's first
// pad, and counts the job's notes of a changed board.
class ChangeAtFirstPause : public pc::LinkObserver {
public:
    ChangeAtFirstPause(const fs::path& board, const ChangeCase& c, std::string next)
        : board_(board), case_(c), next_(std::move(next)) {}

    void byte_sent(std::uint32_t, std::uint8_t) override {}
    void byte_received(std::uint32_t, std::uint8_t) override {}
    void byte_dropped(std::uint32_t, std::uint8_t) override {}
    void reply_timed_out(std::uint32_t) override {}
    void pausing(std::uint32_t, bool paused) override {
        if (paused && ++pauses_ == 1) change();
    }
    void board_changed(std::uint32_t) override { ++notes; }

    int notes = 0;

private:
    void change() {
        const auto time = fs::last_write_time(board_);
        switch (case_.change) {
            case Change::truncate:
                fs::resize_file(board_, fs::file_size(board_) / 2);
                break;
            case Change::rewrite:
                std::ofstream(board_, std::ios::binary) << next_;
                break;
            case Change::replace: {
                const fs::path other = board_.string() + ".new";
                std::ofstream(other, std::ios::binary) << next_;
                fs::last_write_time(other, time);
                fs::rename(other, board_);
                break;
            }
        }
    }

    fs::path board_;
    const ChangeCase& case_;
    std::string next_;
    int pauses_ = 0;
};

class BoardChanged : public board_test::BoardTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(BoardChanged, NothingOfTheSecondVersionIsPlottedAndTheHostIsTold) {
    const ChangeCase& c = GetParam();
    const std::string board = c.large ? large_board() : small_board;
    write_board(board);
    const fs::path path = tm.dir / board_test::board_path;
    // Written a while ago, as a board is, so that a rewrite now shows in its time.
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
    ChangeAtFirstPause watcher(path, c, second_version(board));
    tm.machine.observer = &watcher;
    const std::size_t descriptors = open_descriptors();

    board::plot_job();

    tm.machine.observer = nullptr;
    EXPECT_EQ(sent(), c.frames);
    EXPECT_EQ(watcher.notes, 1);
    EXPECT_TRUE(screen_lines().empty());  // the emulated screen stays as the program keeps it
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_TRUE(tm.read_file("p_pars_2.log").ends_with(c.last_pad)) << tm.read_file("p_pars_2.log");
    EXPECT_EQ(fs::exists(tm.dir / "p_parser.log"), c.net_log_opened);
    EXPECT_EQ(tm.read_file("p_parser.log"), "");
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Changes, BoardChanged, ::testing::ValuesIn(change_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hardening
