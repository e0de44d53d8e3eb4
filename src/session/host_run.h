// One run of the plotter program on this host, from its options to its exit
// status. It owns the serial line (or the simulated plotter) and its clock,
// the machine the program runs on, the link's status, the trace and the
// other files, the terminal and the drawing.
//
// While the program runs, the host gets a turn only through the machine's
// hooks, which call the methods below: on_idle() on every idle turn and
// pause of the program, before_key_read() and wait_for_keys() from its
// keyboard; on_frame_start() before each frame of the program's, and
// on_busy() while it reads a large file. Each hook comes to
// between_frames() whenever no frame of the program's is under way: there a
// stop signal ends the run. While a command runs, the host also takes the
// operator's Space and Esc there: Space pauses the command at the start of
// its next frame (hold_command()), where Esc may end it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dryrun/dry_run.h"
#include "line/frame_feed.h"
#include "line/frame_in_flight.h"
#include "line/lost_frame.h"
#include "line/sim_line.h"
#include "outputs/run_files.h"
#include "pc/machine.h"
#include "picture/run_view.h"
#include "process/signals.h"
#include "session/link_fan_out.h"
#include "session/link_status.h"
#include "session/pen_watch.h"
#include "session/run_hold.h"
#include "session/run_line.h"
#include "session/run_reports.h"
#include "session/status_throttle.h"
#include "settings/options.h"
#include "sim/controller.h"
#include "terminal/host_keyboard.h"
#include "terminal/keys.h"
#include "terminal/operator_terminal.h"

namespace host {

class HostRun {
public:
    HostRun(const Options& options, OperatorTerminal& terminal, ProcessSignals& signals, DryRun* dry_run);
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    // Opens the terminal (unless headless), the files and the line, runs the
    // program to its end and gives everything back. The exit status.
    int run();

private:
    // The machine's hooks. Each may end the run by throwing pc::Halt.
    void on_idle();
    void on_frame_start();
    void on_busy();
    void before_key_read();
    // Blocks until it has appended keys to `keys`.
    void wait_for_keys(KeyBytes& keys);
    int key_wait_ms();

    // Where the host acts on the run: called only between two of the
    // program's frames (or once nothing can be sent any more), so that a
    // frame of the host's never lands inside one of the program's.
    void between_frames();
    // Comes to between_frames() unless a frame is under way.
    void take_turn();
    // Stops the plotter and ends the run with exit status 128 + sig.
    [[noreturn]] void stop_for_signal(int sig);
    // The same, if a stop signal has come.
    void stop_if_signalled();

    // While a command runs: takes the Space and Esc typed (or scripted with
    // a time) since the last look; a Space asks for a pause.
    void take_command_keys();
    // The next hold key for a hold, waiting up to `timeout_ms`; 0 if none.
    std::uint8_t next_hold_key(int timeout_ms);
    // The scripted timed key that is due now, taken; 0 if none.
    std::uint8_t take_timed_key();
    // The operator's pause, at the start of a frame: the pen raised if it was
    // down, the run held, and on Space the pen put back; on Esc the command
    // ends (throws pc::CommandAborted).
    void hold_command();
    [[noreturn]] void end_command();
    void note(const std::string& text);

    // A serial device that went away holds the run at once, wherever the
    // program is (inside a frame or a reply wait too): the program sees a
    // line that is not ready, on a clock that stands still. The hold looks
    // for the device a few times a second; once it is back, Space (or
    // --on-reconnect continue) sends the frame it cut off again, or takes
    // the answer it took with it as received, and the run goes on; Esc
    // ends the command.
    bool device_lost() const;
    void hold_for_device();
    // One turn of that hold; `back` tells whether the device is open again.
    void look_for_device(const LostFrame& lost, bool& back);
    void go_on_after_device(const LostFrame& lost);
    // Esc: a frame cut off is given up and the command ends (throws
    // pc::CommandAborted); an answer the device took with it is taken as
    // received first, so that its motion counts, and the command ends
    // before its next frame.
    void end_command_for_device(const LostFrame& lost);
    void tell_headless(const std::string& message);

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
    // The SVG, with the strokes still to come that the picture shows;
    // `last`: the run's last (see DrawingFile::finish).
    bool write_drawing(bool only_if_changed, std::string& error, bool last = false);
    void write_drawing_while_plotting();
    // Tells the operator now (stderr when headless, else the status row;
    // at the exit too) and keeps it for the end.
    void tell_operator(const std::string& message);
    // An output that could not be written: told once, and the exit status says so.
    void output_failed(const std::string& message);
    // Looks for writes of the trace and of the program's files that failed;
    // `flush`: writes out what the trace holds first.
    void check_outputs(bool flush);

    Options options_;
    OperatorTerminal& terminal_;
    ProcessSignals& signals_;
    DryRun* dry_run_obj_;
    sim::Settings sim_settings_;  // the simulated plotter's, and the dry run's
    RunLine line_;
    RunFiles files_;
    DrawingFile drawing_;
    LinkFanOut behind_status_;  // told of the link after the status
    LinkStatus status_{&behind_status_};
    FrameFeed feed_{status_};  // the head of the link's observers: the program's frames assembled
    RunReports reports_;
    std::string alert_;              // the newest, shown to the operator until the end
    std::vector<std::string> told_;  // every message told, once each, oldest first
    bool output_failed_ = false;
    std::size_t write_faults_seen_ = 0;  // of the machine's
    std::uint32_t drawn_tick_ = UINT32_MAX;
    StatusThrottle status_shown_;
    HostKeyboard keyboard_;
    PenWatch pen_;
    FrameInFlight in_flight_;
    std::uint64_t next_reopen_us_ = 0;  // monotonic, while the device is away
    bool end_at_frame_start_ = false;   // the command ends before its next frame
    std::optional<RunHold> hold_;       // once the line and its clock are there
    bool in_command_ = false;           // a menu choice is being carried out
    bool pause_asked_ = false;
    std::size_t next_timed_key_ = 0;
    pc::Machine machine_;
    std::optional<SimJobStarts> sim_jobs_;  // under --simulate
    std::optional<DryRunLauncher> dry_run_;
    std::optional<RunView> view_;  // the picture of the plot, unless --no-view
    std::uint64_t next_drawing_ms_ = 0;
};

// Reports a bad option or an unusable device on stderr; the exit status for it.
int usage_error(const std::string& message);

}  // namespace host
