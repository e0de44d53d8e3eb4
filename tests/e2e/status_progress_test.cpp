// The status row in tmux: the plot job's progress under the emulated
// screen (which it leaves as the program drew it), in the terminal's title
// when the terminal has no row to spare, and over the screen's last row
// while the job runs when it has no title either (the Linux console).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "e2e_support.h"

namespace {

using e2e::lines_of;

std::vector<std::string> screen_rows(const std::vector<std::string>& pane) {
    return {pane.begin(), pane.begin() + std::min<std::size_t>(pane.size(), 25)};
}

std::string row(const std::vector<std::string>& pane, std::size_t number) {
    return number <= pane.size() ? pane[number - 1] : "";
}

const std::vector<std::string> to_test = {"Down", "Down", "Down", "Down", "Down",
                                          "Down", "Down", "Down", "Down", "Down"};

class StatusProgress : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    }

    // Without a `board`, the job reads the board file at its DOS path.
    std::unique_ptr<e2e::Tmux> start(int rows,
                                     const std::string& board = std::string(EXAMPLES_DIR) + "/demo.pdf",
                                     const std::string& env = "") {
        const std::string command = "cd " + e2e::quote(dir.path().string()) + " && " + env +
                                    e2e::quote(e2e::plotter_bin) + " --simulate --step-rate 400" +
                                    (board.empty() ? "" : " --board " + e2e::quote(board)) +
                                    "; echo EXIT=$?; sleep 600";
        return std::make_unique<e2e::Tmux>(80, rows, command);
    }

    e2e::TempDir dir;
};

// One status row of the job: frames done, the total, the time left.
struct JobLine {
    int frames = -1;
    int total = -1;
};

JobLine job_line(const std::string& line) {
    int frames = 0, total = 0, minutes = 0, seconds = 0, replies = 0, state_at = -1;
    const int got =
        std::sscanf(line.c_str(), "simulated  frames %d/%d  %d:%2d left  replies %d  time-outs 0  %n",
                    &frames, &total, &minutes, &seconds, &replies, &state_at);
    if (got != 5 || state_at < 0) return {};
    std::string state = line.substr(static_cast<std::size_t>(state_at));
    state.erase(state.find_last_not_of(' ') + 1);
    if (state != "awaiting reply" && state != "pausing" && state != "plotting") return {};
    return {frames, total};
}

TEST_F(StatusProgress, JobShowsFramesOutOfItsTotalAndTimeLeftUnderAnUntouchedScreen) {
    std::ofstream(dir.file("four_pads.pdf")) << e2e::four_pads;
    auto tmux = start(26, dir.file("four_pads.pdf"));
    ASSERT_TRUE(tmux->wait_text("simulated  frames 1  replies 0  time-outs 0  idle")) << tmux->capture();
    tmux->keys(to_test);
    const std::vector<std::string> before = screen_rows(lines_of(tmux->capture()));
    ASSERT_EQ(before.size(), 25u);
    tmux->keys({"Enter"});

    JobLine first;
    ASSERT_TRUE(e2e::wait_for([&] {
        return (first = job_line(row(lines_of(tmux->capture()), 26))).frames > 0;
    })) << tmux->capture();
    EXPECT_LE(first.frames, first.total);
    std::vector<std::string> during;
    JobLine later;
    ASSERT_TRUE(e2e::wait_for([&] {
        const std::vector<std::string> pane = lines_of(tmux->capture());
        later = job_line(row(pane, 26));
        during = screen_rows(pane);
        return later.frames > first.frames;
    })) << tmux->capture();
    EXPECT_EQ(later.total, first.total);
    EXPECT_EQ(during, before);

    // After the job the count stays the job's, without the total.
    const std::string after = "simulated  frames " + std::to_string(first.total) + "  replies ";
    ASSERT_TRUE(tmux->wait_text(after, 110'000)) << tmux->capture();
    EXPECT_NE(row(lines_of(tmux->capture()), 26).find("  time-outs 0  idle"), std::string::npos)
        << tmux->capture();
}

// A board file that cannot be opened: the program's own message on its
// screen, the file and the reason first on the status row at the menu
// (the host file it maps to given up there, for the reason's sake, and
// said at the end).
TEST_F(StatusProgress, MissingBoardIsNamedOnTheStatusRow) {
    auto tmux = start(26, "");
    ASSERT_TRUE(tmux->wait_text("simulated  frames 1  replies 0  time-outs 0  idle")) << tmux->capture();
    tmux->keys(to_test);
    tmux->keys({"Enter"});
    const std::string named = "cannot open d:\\work\\plotter\\pcad\\comm2_p.pdf (" +
                              dir.file("work/plotter/pcad/comm2_p.pdf") + "): No such file or directory";
    const std::string shown =
        "cannot open d:\\work\\plotter\\pcad\\comm2_p.pdf: No such file or directory | ";
    ASSERT_TRUE(e2e::wait_for([&] { return row(lines_of(tmux->capture()), 26).rfind(shown, 0) == 0; }))
        << tmux->capture();
    EXPECT_NE(tmux->capture().find("file open error"), std::string::npos) << tmux->capture();
    tmux->keys({"Down", "Enter"});  // "Выход"
    ASSERT_TRUE(tmux->wait_text("EXIT=5")) << tmux->capture();
    std::string pane;
    for (const std::string& line : lines_of(tmux->capture())) pane += line;
    EXPECT_NE(pane.find("plotter: " + named), std::string::npos) << tmux->capture();
}

// The rows of the pane with their colours, but the first (the position line).
std::vector<std::string> below_position(const e2e::Tmux& tmux) {
    std::vector<std::string> rows = screen_rows(lines_of(tmux.capture_colours()));
    rows.erase(rows.begin());
    return rows;
}

TEST_F(StatusProgress, LinuxConsoleShowsTheJobOnItsLastRowAndGivesTheRowBack) {
    std::ofstream(dir.file("four_pads.pdf")) << e2e::four_pads;
    auto tmux = start(25, dir.file("four_pads.pdf"), "TERM=linux ");
    ASSERT_TRUE(tmux->wait_text("Выход")) << tmux->capture();
    tmux->keys(to_test);
    // "test" highlighted: black on light grey.
    ASSERT_TRUE(e2e::wait_for([&] {
        return tmux->capture_colours().find("\033[30mtest") != std::string::npos;
    })) << tmux->capture_colours();
    const std::vector<std::string> before = below_position(*tmux);
    ASSERT_EQ(before.size(), 24u);
    tmux->keys({"Enter"});

    // While the job runs, its frames out of the total and the time left.
    JobLine shown;
    ASSERT_TRUE(e2e::wait_for([&] {
        shown = job_line(row(lines_of(tmux->capture()), 25));
        return shown.frames > 0 && shown.total > 0;
    })) << tmux->capture();
    EXPECT_LE(shown.frames, shown.total);
    EXPECT_EQ(row(lines_of(tmux->capture()), 24).rfind("╚════", 0), 0u) << tmux->capture();

    // After it, the 24 rows under the position line are cell for cell as before.
    ASSERT_TRUE(e2e::wait_for(
        [&] {
            return tmux->capture().find("x->0 y->0") == std::string::npos && below_position(*tmux) == before;
        },
        110'000))
        << tmux->capture();
    EXPECT_EQ(row(lines_of(tmux->capture()), 25).find_first_not_of(' '), std::string::npos)
        << tmux->capture();
}

TEST_F(StatusProgress, ShortTerminalHasTheStatusInItsTitleUntilTheEnd) {
    auto tmux = start(25);
    ASSERT_TRUE(e2e::wait_for([&] {
        return tmux->format("#{pane_title}") == "simulated  frames 1  replies 0  time-outs 0  idle";
    })) << tmux->format("#{pane_title}");
    tmux->keys({"Down", "Down", "Down", "Down", "Enter"});  // "Каретка - Вправо"
    ASSERT_TRUE(e2e::wait_for([&] {
        return tmux->format("#{pane_title}") == "simulated  frames 2  replies 1  time-outs 0  idle";
    })) << tmux->format("#{pane_title}");
    // The screen's last rows are the program's own: the frame's foot, then a blank row.
    const std::vector<std::string> pane = lines_of(tmux->capture());
    EXPECT_EQ(row(pane, 24).rfind("╚════", 0), 0u) << tmux->capture();
    EXPECT_EQ(row(pane, 25).find_first_not_of(' '), std::string::npos) << tmux->capture();

    tmux->keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"});  // "Выход"
    ASSERT_TRUE(tmux->wait_text("EXIT=0")) << tmux->capture();
    EXPECT_EQ(tmux->format("#{pane_title}").find("frames"), std::string::npos)
        << tmux->format("#{pane_title}");
}

}  // namespace
