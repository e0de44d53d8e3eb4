// The plotter in a tmux pane for the hardening tests, started so that its
// pid, its exit status and the terminal's modes before and after it can be
// read; its CPU time.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {

class PlotterPane {
public:
    // Runs the plotter with `args` in `dir`, in a pane of cols x rows, after
    // the shell commands `setup` (such as a trap).
    PlotterPane(const TempDir& dir, const std::vector<std::string>& args, int cols = 80, int rows = 26,
                const std::string& setup = "");

    Tmux& tmux() { return *tmux_; }
    // The plotter's pid, once it has started; -1 if it did not.
    pid_t pid() const;
    // The exit status the pane shows once the plotter has ended.
    std::optional<int> exit_code(int limit_ms = 15000) const;
    // The terminal modes are as before, the alternate screen is left, the
    // cursor is shown and nothing of the program's screen is left.
    void expect_terminal_given_back() const;

private:
    const TempDir& dir_;
    std::unique_ptr<Tmux> tmux_;
};

// The simulated plotter at 200 steps a second on the controller board, with
// its drawing and trace in `dir`: the job takes minutes.
std::vector<std::string> slow_plot(const TempDir& dir);

// The position line is written last before the menu waits for a key.
inline const char* const at_the_menu = "x->0 y->0    ";

// Starts the "test" entry and waits until its component pass has begun.
void start_the_job(const Tmux& tmux, const TempDir& dir);

// CPU time (user and system) the process has used, in clock ticks.
long cpu_ticks(pid_t pid);

using test::occurrences;

}  // namespace e2e
