// The terminal front end in tmux against plotter-sim on a pseudo-terminal:
// what the operator sees, what reaches the plotter, and that the terminal
// comes back as it was, after the exit command and after a signal.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <fstream>

#include "e2e_support.h"

namespace {

using e2e::lines_of;
using e2e::received;

// The pid of the child of `parent` running `name`, or -1.
pid_t child_named(pid_t parent, const std::string& name) {
    DIR* proc = opendir("/proc");
    pid_t found = -1;
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        pid_t pid = 0, ppid = 0;
        std::string comm;
        char state = 0;
        if (!(stat >> pid >> comm >> state >> ppid)) continue;
        if (ppid == parent && comm == "(" + name + ")") found = pid;
    }
    if (proc) closedir(proc);
    return found;
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    }

    // The plotter in an 80x26 pane, with the terminal modes saved before and
    // after it and its exit status shown.
    std::unique_ptr<e2e::Tmux> start(const std::string& device) {
        const std::string command = "cd " + e2e::quote(dir.path().string()) + " && stty -g > stty-before; " +
                                    e2e::quote(e2e::plotter_bin) + " --serial " + e2e::quote(device) +
                                    "; echo EXIT=$?; stty -g > stty-after; sleep 600";
        return std::make_unique<e2e::Tmux>(80, 26, command);
    }

    void expect_terminal_given_back(const e2e::Tmux& tmux) {
        ASSERT_TRUE(e2e::wait_for([&] { return !dir.read("stty-after").empty(); }));
        EXPECT_EQ(dir.read("stty-after"), dir.read("stty-before"));
        EXPECT_EQ(tmux.format("#{alternate_on}"), "0");
        EXPECT_EQ(tmux.format("#{cursor_flag}"), "1");
        EXPECT_EQ(tmux.capture().find("Главное меню"), std::string::npos);
    }

    e2e::TempDir dir;
};

TEST_F(Terminal, MissingDeviceDrawsNothing) {
    auto tmux = start(dir.file("ttyS9"));
    ASSERT_TRUE(tmux->wait_text("EXIT=2")) << tmux->capture();
    // The message is all the pane shows (wrapped at 80 columns).
    std::string pane;
    for (const std::string& line : lines_of(tmux->capture())) pane += line;
    EXPECT_EQ(pane, "plotter: cannot open serial device " + dir.file("ttyS9") +
                        ": No such file or directory (--list-ports shows this machine's serial ports)EXIT=2");
    expect_terminal_given_back(*tmux);
}

TEST_F(Terminal, JogFollowResizeAndExit) {
    e2e::PlotterSim sim(dir);
    ASSERT_FALSE(sim.device.empty());
    auto tmux = start(sim.device);
    ASSERT_TRUE(tmux->wait_text(sim.device + "  frames 1  replies 0  time-outs 0  idle")) << tmux->capture();
    std::vector<std::string> screen = lines_of(tmux->capture());
    ASSERT_GE(screen.size(), 26u);
    EXPECT_EQ(screen[0].rfind("x->0 y->0    ══", 0), 0u) << screen[0];
    EXPECT_NE(screen[4].find("║                   Начало координат                   ║"), std::string::npos);
    EXPECT_NE(screen[16].find("[Главное меню]"), std::string::npos);

    tmux->keys({"Down", "Down", "Down", "Down", "Enter"});  // "Каретка - Вправо"
    ASSERT_TRUE(tmux->wait_text("x->40 y->0    ")) << tmux->capture();
    ASSERT_TRUE(tmux->wait_text("frames 2  replies 1  time-outs 0  idle"));

    tmux->resize(60, 20);
    ASSERT_TRUE(tmux->wait_text("terminal 60x20 is smaller than the 80x25 screen")) << tmux->capture();
    tmux->resize(80, 26);
    ASSERT_TRUE(tmux->wait_text("frames 2  replies 1  time-outs 0  idle")) << tmux->capture();
    screen = lines_of(tmux->capture());
    ASSERT_GE(screen.size(), 26u);
    EXPECT_EQ(screen[23].rfind("╚════", 0), 0u) << screen[23];
    EXPECT_NE(screen[23].find("[Пpогpамма управления плоттером]"), std::string::npos);
    EXPECT_NE(screen[8].find("Каретка - Вправо"), std::string::npos);

    tmux->keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"});  // "Выход"
    ASSERT_TRUE(tmux->wait_text("EXIT=0")) << tmux->capture();
    expect_terminal_given_back(*tmux);
    EXPECT_EQ(received(sim), (std::vector<std::string>{"start", "carriage_right 40 speed 80", "stop"}));
}

// Keys typed while a motion runs wait for the menu and are not lost.
TEST_F(Terminal, KeysTypedDuringACommandWaitForTheMenu) {
    e2e::PlotterSim sim(dir, {"--step-rate", "40"});  // a jog takes a second
    auto tmux = start(sim.device);
    ASSERT_TRUE(tmux->wait_text("frames 1  replies 0  time-outs 0  idle")) << tmux->capture();
    tmux->keys({"Down", "Down", "Enter", "Enter"});  // rails forward, twice
    ASSERT_TRUE(tmux->wait_text("x->0 y->80    ")) << tmux->capture();
    EXPECT_EQ(received(sim),
              (std::vector<std::string>{"start", "rails_forward 40 speed 80", "rails_forward 40 speed 80"}));
}

// SIGTERM during a reply wait: the host sends the stop frame, gives the
// terminal back and ends with 128 + 15.
TEST_F(Terminal, SignalStopsThePlotterAndGivesTheTerminalBack) {
    e2e::PlotterSim sim(dir, {"--no-answer"});
    auto tmux = start(sim.device);
    ASSERT_TRUE(tmux->wait_text("frames 1  replies 0  time-outs 0  idle")) << tmux->capture();
    tmux->keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(tmux->wait_text("frames 2  replies 0  time-outs 0  awaiting reply")) << tmux->capture();
    const pid_t plotter = child_named(std::stoi(tmux->format("#{pane_pid}")), "plotter");
    ASSERT_GT(plotter, 0);
    kill(plotter, SIGTERM);
    ASSERT_TRUE(tmux->wait_text("EXIT=143")) << tmux->capture();
    expect_terminal_given_back(*tmux);
    ASSERT_TRUE(e2e::wait_for([&] { return received(sim).size() == 3; }));
    EXPECT_EQ(received(sim), (std::vector<std::string>{"start", "rails_forward 40 speed 80", "stop"}));
}

}  // namespace
