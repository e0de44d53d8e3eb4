// One run of the plotter program on this host, from its options to its exit
// status. It owns the serial line (or the simulated plotter) and its clock,
// the machine the program runs on, the link's status, the trace and the
// other files, the terminal and the drawing.
//
// While the program runs, the host gets a turn only through the machine's
// hooks, which call the methods below: on_idle() on every idle turn and
// pause of the program, before_key_read() and wait_for_keys() from its
// keyboard. Each hook comes to between_frames() whenever no frame of the
// program's is under way: that is the one place where the host acts on the
// run (today: a stop signal ends it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/dry_run.h"
#include "host/host_keyboard.h"
#include "host/keys.h"
#include "host/link_fan_out.h"
#include "host/link_status.h"
#include "host/options.h"
#include "host/run_files.h"
#include "host/run_line.h"
#include "host/run_reports.h"
#include "host/sim_line.h"
#include "host/status_throttle.h"
#include "pc/machine.h"
#include "sim/controller.h"

namespace host {

class HostRun {
public:
    explicit HostRun(const Options& options);
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    // Opens the terminal (unless headless), the files and the line, runs the
    // program to its end and gives everything back. The exit status.
    int run();

private:
    // The machine's hooks. Each may end the run by throwing pc::Halt.
    void on_idle();
    void before_key_read();
    // Blocks until it has appended keys to `keys`.
    void wait_for_keys(KeyBytes& keys);

    // Where the host acts on the run: called only between two of the
    // program's frames (or once nothing can be sent any more), so that a
    // frame of the host's never lands inside one of the program's.
    void between_frames();
    // Comes to between_frames() unless a frame is under way.
    void take_turn();
    // Stops the plotter and ends the run with exit status 128 + sig.
    [[noreturn]] void stop_for_signal(int sig);

    // Why the run cannot start, before anything is opened or written.
    std::string start_refusal() const;
    std::string open_line();
    // The trace, the screen file and the first drawing, once all else is open.
    std::string open_outputs();
    void set_up_machine();
    int run_program();
    void finish();
    // The exit status of a run that ended with `code`, its outputs considered.
    int exit_status(int code) const;

    std::uint32_t now_tick() const;
    // `about_to_wait`: nothing may be drawn for a while, so the newest status
    // shows now rather than when its turn comes.
    void draw_terminal(bool about_to_wait);
    void write_drawing_if_changed();
    // Tells the operator now (stderr when headless, else the status row;
    // at the exit too) and keeps it for the end.
    void tell_operator(const std::string& message);
    // An output that could not be written: told once, and the exit status says so.
    void output_failed(const std::string& message);
    // Looks for writes of the trace and of the program's files that failed;
    // `flush`: writes out what the trace holds first.
    void check_outputs(bool flush);

    Options options_;
    sim::Settings sim_settings_;  // the simulated plotter's, and the dry run's
    RunLine line_;
    RunFiles files_;
    DrawingFile drawing_;
    LinkFanOut behind_status_;  // told of the link after the status
    LinkStatus status_{&behind_status_};
    RunReports reports_;
    std::string alert_;                // the newest, shown to the operator until the end
    std::vector<std::string> told_;    // every message told, once each, oldest first
    bool output_failed_ = false;
    std::size_t write_faults_seen_ = 0;  // of the machine's
    std::uint32_t drawn_tick_ = UINT32_MAX;
    StatusThrottle status_shown_;
    HostKeyboard keyboard_;
    pc::Machine machine_;
    std::optional<SimJobStarts> sim_jobs_;  // under --simulate
    std::optional<DryRunLauncher> dry_run_;
};

// Reports a bad option or an unusable device on stderr; the exit status for it.
int usage_error(const std::string& message);

}  // namespace host
