// Signals and the terminal, in tmux: SIGINT (Ctrl-C), SIGTERM and SIGHUP at
// the menu and in the middle of a plot job stop the plotter with the stop
// frame, give the terminal back as it was found and end with 128 + the
// signal number; a terminal made smaller than 80x25 and large again shows
// the screen as before. (A SIGTERM during a reply wait on a serial device is
// Terminal.SignalStopsThePlotterAndGivesTheTerminalBack.)
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "e2e_support.h"
#include "plotter_pane.h"

namespace {

using e2e::at_the_menu;
using e2e::slow_plot;

void start_the_job(e2e::PlotterPane& pane, const e2e::TempDir& dir) { e2e::start_the_job(pane.tmux(), dir); }

struct SignalCase {
    const char* name;
    int sig;
    bool during_job;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class Signals : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override {
        if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    }
    e2e::TempDir dir;
};

// Ctrl-C is typed, as the operator would; the others are sent with kill.
TEST_P(Signals, StopThePlotterAndGiveTheTerminalBack) {
    const SignalCase& c = GetParam();
    e2e::PlotterPane pane(dir, slow_plot(dir));
    const pid_t pid = pane.pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(pane.tmux().wait_text(at_the_menu)) << pane.tmux().capture();
    if (c.during_job) start_the_job(pane, dir);
    if (c.sig == SIGINT)
        pane.tmux().keys({"C-c"});
    else
        kill(pid, c.sig);
    EXPECT_EQ(pane.exit_code(), 128 + c.sig) << pane.tmux().capture();
    pane.expect_terminal_given_back();

    // The stop frame follows the last whole frame, never inside one.
    const std::vector<std::string> events = e2e::trace_events(dir.read("trace.txt"));
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 2], "! stopped by signal " + std::to_string(c.sig));
    EXPECT_EQ(events.back(), "> stop");
    const std::vector<std::string> before(events.begin(), events.end() - 2);
    EXPECT_EQ(before.front(), "> start");
    for (const std::string& e : before) EXPECT_EQ(e.find("incomplete"), std::string::npos) << e;
    if (c.during_job)
        EXPECT_GT(before.size(), 1u);
    else
        EXPECT_EQ(before.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, Signals,
                         ::testing::Values(SignalCase{"InterruptAtTheMenu", SIGINT, false},
                                           SignalCase{"TerminateAtTheMenu", SIGTERM, false},
                                           SignalCase{"HangUpAtTheMenu", SIGHUP, false},
                                           SignalCase{"InterruptDuringAJob", SIGINT, true},
                                           SignalCase{"TerminateDuringAJob", SIGTERM, true},
                                           SignalCase{"HangUpDuringAJob", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl-\ quits as it quits any program, with the signal's own default
// action (no stop frame: the operator asked for a hard quit), but the
// terminal is given back first.
TEST(QuitKey, GivesTheTerminalBackBeforeTheProgramQuits) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    e2e::TempDir dir;
    e2e::PlotterPane pane(dir, slow_plot(dir));
    ASSERT_TRUE(pane.tmux().wait_text(at_the_menu)) << pane.tmux().capture();
    pane.tmux().keys({"C-\\\\"});
    EXPECT_EQ(pane.exit_code(), 128 + SIGQUIT) << pane.tmux().capture();
    pane.expect_terminal_given_back();
}

// Started with the quit signal ignored, the program keeps its screen and
// runs on.
TEST(QuitKey, IgnoredLeavesTheProgramAndItsScreenAlone) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    e2e::TempDir dir;
    e2e::PlotterPane pane(dir, slow_plot(dir), 80, 26, "trap '' QUIT");
    ASSERT_TRUE(pane.tmux().wait_text(at_the_menu)) << pane.tmux().capture();
    pane.tmux().keys({"C-\\\\"});
    pane.tmux().keys({"Down", "Down", "Down", "Down", "Enter"});
    EXPECT_TRUE(pane.tmux().wait_text("x->40 y->0    ")) << pane.tmux().capture();
    EXPECT_EQ(pane.tmux().format("#{alternate_on}"), "1");
    pane.tmux().keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"});
    EXPECT_EQ(pane.exit_code(), 0) << pane.tmux().capture();
    pane.expect_terminal_given_back();
}

// A shell that started the plotter with hang-ups ignored (nohup, or trap ''
// HUP) has asked for the job to outlive the terminal: a hang-up changes
// nothing, and SIGTERM still stops the plotter.
TEST(IgnoredHangUp, LeavesTheJobRunning) {
    e2e::TempDir dir;
    std::string command = "trap '' HUP; cd " + e2e::quote(dir.path().string()) + " && exec " +
                          e2e::quote(e2e::plotter_bin) + " --headless --keys " +
                          e2e::quote("down,down,down,down,down,down,down,down,down,down,enter");
    for (const std::string& arg : slow_plot(dir)) command.append(" ").append(e2e::quote(arg));
    e2e::Background plotter({"/bin/sh", "-c", command}, dir.file("out.txt"), dir.file("err.txt"));
    ASSERT_TRUE(e2e::wait_for([&] { return std::filesystem::exists(dir.file("p_pars_2.log")); }));
    plotter.signal(SIGHUP);
    EXPECT_FALSE(plotter.wait(1000).has_value());
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.wait(5000), 128 + SIGTERM);
    const std::vector<std::string> events = e2e::trace_events(dir.read("trace.txt"));
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "! stopped by signal 15");
}

// The emulated screen's 25 rows as the pane shows them.
std::string screen_rows(const std::string& pane) {
    std::istringstream in(pane);
    std::string rows;
    std::string line;
    for (int row = 0; row < 25 && std::getline(in, line); ++row) rows += line + "\n";
    return rows;
}

class Resize : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    }
    e2e::TempDir dir;
};

// Smaller than the screen in one way or both, down to a single cell, and
// larger; each time back at 80x26 the screen is drawn whole again.
TEST_P(Resize, BelowTheScreenAndBackShowsTheScreenAsBefore) {
    const bool during_job = GetParam();
    e2e::PlotterPane pane(dir, slow_plot(dir));
    e2e::Tmux& tmux = pane.tmux();
    ASSERT_TRUE(tmux.wait_text(at_the_menu)) << tmux.capture();
    if (during_job) start_the_job(pane, dir);
    const std::string screen = screen_rows(tmux.capture());
    // What the pane shows once the program has followed the new size (the
    // pause behind it lets the program draw the smallest size too).
    const struct {
        int cols, rows;
        const char* shows;
    } sizes[] = {{79, 25, "terminal 79x25 is smaller than the 80x25 screen"},
                 {80, 24, "terminal 80x24 is smaller than the 80x25 screen"},
                 {40, 12, "terminal 40x12 is smaller"},
                 {1, 1, ""},  // the one cell is the bottom-right corner, which curses leaves
                 {200, 60, "Главное меню"},
                 {79, 60, "terminal 79x60 is smaller"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
        tmux.resize(size.cols, size.rows);
        EXPECT_TRUE(tmux.wait_text(size.shows, 5000)) << tmux.capture();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tmux.resize(80, 26);
        EXPECT_TRUE(e2e::wait_for([&] { return screen_rows(tmux.capture()) == screen; }, 5000))
            << tmux.capture();
    }
    if (during_job) {
        kill(pane.pid(), SIGTERM);
        EXPECT_EQ(pane.exit_code(), 128 + SIGTERM);
    } else {
        // Still at the operator's service: carriage right, then exit.
        tmux.keys({"Down", "Down", "Down", "Down", "Enter"});
        EXPECT_TRUE(tmux.wait_text("x->40 y->0    ")) << tmux.capture();
        tmux.keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"});
        EXPECT_EQ(pane.exit_code(), 0) << tmux.capture();
    }
    pane.expect_terminal_given_back();
}

INSTANTIATE_TEST_SUITE_P(Rows, Resize, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DuringAJob" : "AtTheMenu"; });

}  // namespace
