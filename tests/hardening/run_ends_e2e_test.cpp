// Runs that end however their terminal and their outputs behave, in tmux.
// In every state a run can be in (at the menu, in a job, paused, held for a
// device that went away, in the background after a stop from outside, with
// its terminal's output stopped by Ctrl-S, with a trace whose reader has
// stopped taking it, with its drawing going to a FIFO) it ends on SIGTERM,
// with the stop frame where the line is there, and it ends when its
// terminal goes. And after a stop from outside and `fg` the terminal is the
// program's again: its modes, its screen, its keys.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "e2e_support.h"
#include "plotter_pane.h"

namespace {

using e2e::at_the_menu;

// The process's state letter ('R', 'S', 'T', 'Z', ...), 0 once it is gone.
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t name_end = stat.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= stat.size() ? 0 : stat[name_end + 2];
}

// A zombie has ended: no one may be left to reap it once its shell is gone.
bool running(pid_t pid) {
    const char state = process_state(pid);
    return state != 0 && state != 'Z';
}

std::string controller_board() { return std::string(EXAMPLES_DIR) + "/controller_board.pdf"; }

// One run of the plotter in tmux and what its state needs beside it. Every
// process it started ends with it, however the test ends: the plotter
// first, then its terminal, its simulated plotter and its reader.
struct PaneRun {
    e2e::TempDir dir;
    std::optional<test::Background> reader;
    std::optional<e2e::PlotterSim> sim;
    std::unique_ptr<e2e::PlotterPane> pane;  // run by a shell without job control
    std::unique_ptr<e2e::Tmux> shell;        // typed at an interactive shell
    int stalled_reader = -1;
    pid_t pid = -1;

    ~PaneRun() {
        if (pid > 0 && running(pid)) ::kill(pid, SIGKILL);
        if (stalled_reader >= 0) ::close(stalled_reader);
    }

    e2e::Tmux& tmux() { return pane ? pane->tmux() : *shell; }

    void start(const std::vector<std::string>& args) {
        pane = std::make_unique<e2e::PlotterPane>(dir, args);
        pid = pane->pid();
    }

    // At an interactive shell, which gives the job the terminal's foreground
    // and takes it back when the job stops.
    void start_at_shell(const std::vector<std::string>& args) {
        shell = std::make_unique<e2e::Tmux>(80, 26, "bash --norc --noprofile -i");
        std::string plotter = "echo $$ > plotter.pid; exec " + e2e::quote(e2e::plotter_bin);
        for (const std::string& a : args) plotter.append(" ").append(e2e::quote(a));
        shell->keys({e2e::quote("cd " + e2e::quote(dir.path().string()) + " && sh -c " + e2e::quote(plotter)),
                     "Enter"});
        std::string text;
        e2e::wait_for([&] {
            text = dir.read("plotter.pid");
            return text.find('\n') != std::string::npos;
        });
        pid = text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
    }

    // The terminal goes as a closed terminal window's does: its server ends.
    void close_terminal() {
        pane.reset();
        shell.reset();
    }

    std::string pane_modes() { return test::shell("stty -g -F " + tmux().format("#{pane_tty}")).out; }
};

// Stopped from outside (SIGSTOP, which cannot be caught): the shell takes
// the terminal back and says so; continued from outside, the job runs on
// in the background.
void stop_and_continue_from_outside(PaneRun& run) {
    ::kill(run.pid, SIGSTOP);
    ASSERT_TRUE(run.tmux().wait_text("Stopped")) << run.tmux().capture();
    ::kill(run.pid, SIGCONT);
    ASSERT_TRUE(e2e::wait_for([&] { return process_state(run.pid) != 'T'; }));
}

void at_menu(PaneRun& run) { ASSERT_TRUE(run.tmux().wait_text(at_the_menu)) << run.tmux().capture(); }

void in_a_job(PaneRun& run) {
    at_menu(run);
    e2e::start_the_job(run.tmux(), run.dir);
}

struct State {
    const char* name;
    // Starts the plotter and brings the run into the state.
    std::function<void(PaneRun&)> enter;
    bool stop_frame;  // the line is there for the stop frame
    bool traced;      // the trace is a file of its own
};

void PrintTo(const State& s, std::ostream* out) { *out << s.name; }

const State states[] = {
    {"AtTheMenu",
     [](PaneRun& run) {
         run.start(e2e::slow_plot(run.dir));
         at_menu(run);
     },
     true, true},
    {"InAJob",
     [](PaneRun& run) {
         run.start(e2e::slow_plot(run.dir));
         in_a_job(run);
     },
     true, true},
    {"Paused",
     [](PaneRun& run) {
         run.start(e2e::slow_plot(run.dir));
         in_a_job(run);
         run.tmux().keys({"Space"});
         ASSERT_TRUE(run.tmux().wait_text("paused —")) << run.tmux().capture();
     },
     true, true},
    {"HeldForADeviceThatWent",
     [](PaneRun& run) {
         const std::string link = run.dir.file("plotter-link");
         run.sim.emplace(run.dir, std::vector<std::string>{"--link", link, "--vanish-after", "3",
                                                           "--vanish-for", "600000"});
         run.start({"--serial", link, "--board", controller_board(), "--trace", run.dir.file("trace.txt")});
         in_a_job(run);
         ASSERT_TRUE(run.tmux().wait_text("line gone")) << run.tmux().capture();
     },
     false, true},
    {"InTheBackgroundAfterAStopFromOutside",
     [](PaneRun& run) {
         run.start_at_shell(e2e::slow_plot(run.dir));
         in_a_job(run);
         stop_and_continue_from_outside(run);
     },
     true, true},
    {"WithTheTerminalsOutputStopped",
     [](PaneRun& run) {
         run.start(e2e::slow_plot(run.dir));
         in_a_job(run);
         run.tmux().keys({"C-s"});
         // Time for the job's own drawing to fill what a stopped terminal holds.
         std::this_thread::sleep_for(std::chrono::seconds(2));
     },
     true, true},
    {"WithATraceItsReaderStoppedTaking",
     [](PaneRun& run) {
         const std::string fifo = run.dir.file("trace.fifo");
         ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         run.stalled_reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
         ASSERT_GE(run.stalled_reader, 0);
         run.start({"--simulate", "--fast", "--board", controller_board(), "--svg", run.dir.file("plot.svg"),
                    "--trace", fifo});
         in_a_job(run);
         // Full but for less than one write of the trace's: the run waits for its reader.
         const int room = ::fcntl(run.stalled_reader, F_GETPIPE_SZ);
         ASSERT_TRUE(e2e::wait_for([&] {
             int queued = 0;
             return ::ioctl(run.stalled_reader, FIONREAD, &queued) == 0 && queued >= room - 8192;
         }));
     },
     true, false},
    {"WithItsDrawingGoingToAFifo",
     [](PaneRun& run) {
         const std::string fifo = run.dir.file("plot.fifo");
         ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         run.reader.emplace(std::vector<std::string>{"/bin/cat", fifo}, run.dir.file("got.svg"),
                            run.dir.file("cat-err.txt"));
         run.start({"--simulate", "--step-rate", "200", "--board", controller_board(), "--svg", fifo,
                    "--trace", run.dir.file("trace.txt")});
         in_a_job(run);
     },
     true, true},
};

enum class Ending { terminate, terminal_gone };

class RunEnds : public ::testing::TestWithParam<std::tuple<State, Ending>> {
protected:
    void SetUp() override {
        if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_P(RunEnds, InEveryState) {
    const auto& [state, ending] = GetParam();
    PaneRun run;
    state.enter(run);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(running(run.pid));
    if (ending == Ending::terminate)
        ::kill(run.pid, SIGTERM);
    else
        run.close_terminal();
    EXPECT_TRUE(e2e::wait_for([&] { return !running(run.pid); })) << "state " << process_state(run.pid);
    if (ending == Ending::terminate && run.pane) {
        EXPECT_EQ(run.pane->exit_code(), 128 + SIGTERM) << run.pane->tmux().capture();
        run.pane->expect_terminal_given_back();
    }
    if (state.traced) {
        const std::vector<std::string> events = e2e::trace_events(run.dir.read("trace.txt"));
        const std::string stopped =
            "! stopped by signal " + std::string(ending == Ending::terminate ? "15" : "");
        const auto note = std::find_if(events.begin(), events.end(),
                                       [&](const std::string& e) { return e.starts_with(stopped); });
        ASSERT_NE(note, events.end()) << run.dir.read("trace.txt");
        if (state.stop_frame) {
            EXPECT_EQ(events.back(), "> stop");
        }
    }
    // A FIFO takes the drawing once, at the end, whole.
    if (run.reader) {
        EXPECT_TRUE(run.reader->wait(15000).has_value());
        EXPECT_TRUE(run.dir.read("got.svg").ends_with("</svg>\n")) << run.dir.read("cat-err.txt");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RunEnds,
                         ::testing::Combine(::testing::ValuesIn(states),
                                            ::testing::Values(Ending::terminate, Ending::terminal_gone)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Ending::terminate ? "_SIGTERM"
                                                                                  : "_TerminalGone");
                         });

// Stopped and continued from outside, the run went on in the background;
// `fg` brings it back without a signal (the job was running), and the
// terminal is the program's again: its modes, its screen redrawn, Space
// pauses. A Ctrl-Z and `fg` after that keep the program's modes.
TEST(StopFromOutside, ThenFgGivesTheTerminalBackToTheProgram) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    PaneRun run;
    run.start_at_shell(e2e::slow_plot(run.dir));
    at_menu(run);
    const std::string program_modes = run.pane_modes();
    e2e::start_the_job(run.tmux(), run.dir);
    stop_and_continue_from_outside(run);
    const auto brought_back = [&] {
        run.tmux().keys({"fg", "Enter"});
        EXPECT_TRUE(e2e::wait_for([&] { return run.pane_modes() == program_modes; }, 5000))
            << run.pane_modes();
        EXPECT_TRUE(
            e2e::wait_for([&] { return run.tmux().capture().find("Stopped") == std::string::npos; }, 5000))
            << run.tmux().capture();
        EXPECT_NE(run.tmux().capture().find("Главное меню"), std::string::npos) << run.tmux().capture();
    };
    brought_back();
    run.tmux().keys({"Space"});
    EXPECT_TRUE(run.tmux().wait_text("paused —", 5000)) << run.tmux().capture();

    run.tmux().keys({"C-z"});
    ASSERT_TRUE(run.tmux().wait_text("Stopped")) << run.tmux().capture();
    brought_back();
    // Still paused; Esc ends the job, and the entry below it ends the run.
    run.tmux().keys({"Escape"});
    EXPECT_TRUE(
        e2e::wait_for([&] { return run.tmux().capture().find("paused —") == std::string::npos; }, 5000))
        << run.tmux().capture();
    run.tmux().keys({"Down", "Enter"});
    EXPECT_TRUE(e2e::wait_for([&] { return !running(run.pid); }));
    const std::string trace = run.dir.read("trace.txt");
    EXPECT_EQ(e2e::occurrences(trace, "stopped by signal"), 0u) << trace;
    EXPECT_EQ(e2e::occurrences(trace, "command ended by the operator"), 1u) << trace;
}

}  // namespace
