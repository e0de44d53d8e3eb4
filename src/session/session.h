// One run of the plotter program on this host, from its options to its exit
// status: the session. It owns the run's lifecycle (the line and its clock,
// the machine the program runs on, the terminal, the files) and takes the
// machine's hooks, which are the host's only turns while the program runs:
// on_idle() on every idle turn and pause of the program (and while it reads
// a large file), on_frame_start() before each frame of the program's, and
// before_key_read() and wait_for_keys() from its keyboard. There it looks
// at the process's signals and the operator's keys, and calls its parts
// (session_part.h): the device hold, the pause, the picture, the drawing's
// writes and the output watch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dryrun/dry_run.h"
#include "line/frame_feed.h"
#include "line/frame_in_flight.h"
#include "line/sim_line.h"
#include "loop/event_loop.h"
#include "outputs/run_files.h"
#include "pc/machine.h"
#include "process/environment.h"
#include "process/monotonic_time.h"
#include "process/signals.h"
#include "session/host_frames.h"
#include "session/link_pipeline.h"
#include "session/link_status.h"
#include "session/operator_keys.h"
#include "session/parts/device_hold.h"
#include "session/parts/drawing_writes.h"
#include "session/parts/history_part.h"
#include "session/parts/journal_part.h"
#include "session/parts/output_watch.h"
#include "session/parts/pause.h"
#include "session/parts/picture_refresh.h"
#include "session/parts/session_part.h"
#include "session/parts/web_face.h"
#include "session/pen_watch.h"
#include "session/report.h"
#include "session/run_hold.h"
#include "session/run_line.h"
#include "session/run_reports.h"
#include "session/run_state.h"
#include "settings/options.h"
#include "sim/controller.h"
#include "terminal/operator_terminal.h"

namespace host {

// Opens a run's line and its clock, as open_run_line() does.
using LineOpener = std::function<std::string(const Options&, const sim::Settings&, ProcessSignals&,
                                             loop::EventLoop&, RunLine&)>;

// What a session reaches the world through: the process's own in main(),
// fakes of a test's making in tests.
struct SessionWorld {
    OperatorTerminal& terminal;
    ProcessSignals& signals;
    HostTime& time;
    loop::EventLoop& loop;      // where every wait of the run blocks
    std::ostream& errors;       // the standard error
    DryRun* dry_run = nullptr;  // none: a job runs without one
    LineOpener open_line = open_run_line;
    Environment environment = process_environment;  // TERM, the state folder
    WebFace* web = nullptr;  // the web pages (--web), whose keys `terminal` already joins
};

class Session final : private RunControl {
public:
    Session(const Options& options, SessionWorld world);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the terminal (unless headless), the files and the line, runs the
    // program to its end and gives everything back. The exit status.
    int run();

private:
    // The machine's hooks. Each may end the run by throwing pc::Halt.
    void on_idle();
    void on_frame_start();
    void before_key_read();
    // Blocks until it has appended keys to `keys`.
    void wait_for_keys(KeyBytes& keys);
    int key_wait_ms();

    // A command chosen at the menu has started since the last look.
    void note_command();
    // Signals and keys, between two of the program's frames (or once
    // nothing can be sent any more), so that a frame of the host's never
    // lands inside one of the program's.
    void take_turn();
    void look_at_stops();
    // Stops the plotter and ends the run with exit status 128 + sig.
    [[noreturn]] void stop_for_signal(int sig);

    void stop_if_signalled() override;
    [[noreturn]] void end_command() override;
    [[noreturn]] void hang_up() override;
    std::uint32_t now_tick() const override;

    // Why the run cannot start, before anything is opened or written.
    std::string start_refusal() const;
    // The host file the board job reads.
    std::string board_path() const;
    // What a resume of the journal's job hands the machine back to.
    ResumeHost resume_host();
    std::string open_line();
    // The trace, the screen file and the first drawing, once all else is open.
    std::string open_outputs();
    void set_up_machine();
    void set_up_parts();
    int run_program();
    void finish();

    // `about_to_wait`: nothing may be drawn for a while, so the newest status
    // shows now rather than when its turn comes.
    void draw_terminal(bool about_to_wait);
    // The run's status, from its parts, for every face that shows it.
    void keep_status();

    Options options_;
    SessionWorld world_;
    sim::Settings sim_settings_;  // the simulated plotter's, and the dry run's
    Report report_;
    JournalPart journal_;  // called first of the parts: it keeps the run's keys and frames
    RunState state_ = RunState::menu;
    RunLine line_;
    RunFiles files_{world_.signals};
    LinkPipeline observers_;  // told of the link after the status
    LinkStatus status_{&observers_};
    FrameFeed feed_{status_};  // the head of the link's observers: the program's frames assembled
    RunReports link_reports_;
    PenWatch pen_;
    FrameInFlight in_flight_;
    HostFrames frames_{line_, feed_, in_flight_, report_};
    OperatorKeys keys_;
    std::optional<RunHold> hold_;  // once the line and its clock are there
    pc::Machine machine_;
    std::optional<SimJobStarts> sim_jobs_;  // under --simulate
    std::optional<DryRunLauncher> dry_run_;
    RunStatus run_status_;               // the run as the operator should know it, kept at each draw
    std::optional<RunContext> context_;  // what the parts share, once the hold is there
    // The parts, in the order they are called.
    std::optional<DeviceHold> device_;       // with a serial device
    std::optional<Pause> pause_;             //
    std::optional<PictureRefresh> picture_;  // unless headless or --no-view
    std::optional<DrawingWrites> drawing_;   // under --simulate
    std::optional<OutputWatch> outputs_;     //
    std::optional<HistoryPart> history_;     // where the state folder is known
    std::vector<SessionPart*> parts_;
    std::uint32_t drawn_tick_ = UINT32_MAX;
    // The stops refused and the keys dropped at a continue, as last told.
    unsigned refused_stops_ = 0;
    unsigned stale_key_drops_ = 0;
    std::uint64_t jobs_told_ = 0;    // the board jobs the report knows to have started
    std::size_t command_files_ = 0;  // the machine's files written before the command that runs
};

}  // namespace host
