#include "session/session.h"

#include <csignal>
#include <cstdlib>
#include <exception>

#include "base/format.h"
#include "board/plot_job.h"
#include "console/main_program.h"
#include "journal/job_history.h"
#include "line/stop_frame.h"
#include "outputs/run_paths.h"
#include "picture/cell_font.h"
#include "plotter/link.h"
#include "process/timing.h"
#include "session/job_logs.h"
#include "session/job_progress.h"

namespace host {

namespace {

// What the program may take from the heap. The largest boards need a few
// megabytes; a board file that is one endless line (a device, say) ends
// with the board job's "no memory" message instead of exhausting the host.
constexpr std::size_t heap_limit_bytes = std::size_t{256} << 20;

std::string statistics_line(const sim::Stats& s, std::uint64_t timeouts, std::uint64_t us) {
    return base::format(
        "simulated run: %llu frames (%llu bad), %llu time-outs, drawn %llu steps, travel %llu steps, "
        "%.1f s (%u ticks)",
        static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(s.bad_frames),
        static_cast<unsigned long long>(timeouts), static_cast<unsigned long long>(s.drawn_length),
        static_cast<unsigned long long>(s.travel_length), static_cast<double>(us) / 1e6, pc::ticks_at(us));
}

}  // namespace

Session::Session(const Options& options, SessionWorld world)
    : options_(options),
      world_(std::move(world)),
      report_(
          options.headless, world_.errors, [this] { return now_tick(); }, [this] { draw_terminal(true); }),
      journal_(
          options_, [this](const std::string& message) { report_.tell(message); }, world_.dry_run,
          world_.environment, world_.time),
      // The file that the program's "file open error" is about follows it.
      link_reports_(
          [this](const std::string& message) {
              report_.tell(message);
              if (outputs_) outputs_->look_at_opens();
          },
          options.headless, [this] { return line_.line && line_.line->gone(); }),
      keys_(
          options_.keys, options_.timed_keys, world_.terminal, status_, state_, [this] { before_key_read(); },
          [this](KeyBytes& keys) { wait_for_keys(keys); }, [this] { stop_for_signal(SIGHUP); },
          [this](const std::string& text) { report_.hint(text); }) {}

// Nothing of the operator's is touched before the start has succeeded: the
// checks come first, then the line and the terminal, and only then are the
// output files created or emptied.
int Session::run() {
    if (std::string error = start_refusal(); !error.empty()) return usage_error(world_.errors, error);
    if (options_.resume)
        if (std::string error = journal_.resume_refusal(board_path()); !error.empty())
            return usage_error(world_.errors, error);
    if (std::string error = open_line(); !error.empty()) return usage_error(world_.errors, error);
    if (std::string error = journal_.claim(); !error.empty()) {
        line_.line->close();
        return usage_error(world_.errors, error);
    }
    set_up_machine();
    pc::MachineScope scope(machine_);
    std::string error;
    // The pages' addresses go to stderr before the terminal takes the screen.
    if (world_.web && !(error = world_.web->start(world_.errors)).empty()) {
        line_.line->close();
        return usage_error(world_.errors, error);
    }
    if (!options_.headless && !world_.terminal.open(error)) {
        line_.line->close();
        return usage_error(world_.errors, error);
    }
    if (error = open_outputs(); !error.empty()) {
        world_.terminal.close();
        line_.line->close();
        return usage_error(world_.errors, error);
    }
    journal_.start(machine_, board_path(), resume_host());
    const int code = run_program();
    finish();
    return run_exit_status(code, report_.any_output_failed(), outputs_ && outputs_->board_unread());
}

// --- the hooks --------------------------------------------------------------

void Session::on_idle() {
    note_command();
    for (SessionPart* part : parts_) part->before_turn();
    take_turn();
    const std::uint32_t tick = now_tick();
    if (tick == drawn_tick_) return;
    drawn_tick_ = tick;
    for (SessionPart* part : parts_) part->tick();
    draw_terminal(false);
    for (SessionPart* part : parts_) part->after_tick();
}

void Session::on_frame_start() {
    note_command();
    if (ending(state_)) {
        state_ = RunState::command;
        end_command();
    }
    for (SessionPart* part : parts_) part->before_turn();
    take_turn();
    for (SessionPart* part : parts_) part->frame_start();
    for (SessionPart* part : parts_) part->frame_goes();
}

void Session::before_key_read() {
    state_ = RunState::menu;                         // whatever was asked of the command has ended with it
    in_flight_.settle();                             // and the frames it sent with it
    command_files_ = machine_.written_files.size();  // the next command writes from here
    take_turn();
    link_reports_.next_command();
    for (SessionPart* part : parts_) part->command_ended();
    draw_terminal(true);
}

// The menu's wait looks at the clock now and then, and wakes in time for
// what a part wants done.
int Session::key_wait_ms() {
    int wait = menu_clock_turn_ms;
    for (SessionPart* part : parts_)
        if (const int due = part->wait_ms(); due >= 0 && due < wait) wait = due;
    return wait;
}

void Session::wait_for_keys(KeyBytes& keys) {
    if (options_.headless && !(world_.web && world_.web->waits_for_keys())) {
        line_.line->close();
        throw pc::Halt{exit_keys_ran_out};
    }
    for (;;) {
        switch (world_.terminal.wait_keys(keys, key_wait_ms())) {
            case KeyWait::keys:
                return;
            case KeyWait::hangup:
                stop_for_signal(SIGHUP);
            case KeyWait::woken:
                break;
        }
        // Reading the clock now and then keeps what a stop of the process
        // takes out of the program's time to the stop itself.
        line_.clock->now_us();
        take_turn();
        for (SessionPart* part : parts_) part->menu_turn();
        draw_terminal(true);
    }
}

// --- between the program's frames ----------------------------------------

void Session::note_command() {
    if (state_ == RunState::menu && machine_.commands_running > 0) state_ = RunState::command;
}

// A frame half sent is let finish first, so that nothing of the host's
// lands inside it (unless nothing can be sent any more).
void Session::take_turn() {
    if (feed_.mid_frame() && !line_.line->gone()) return;
    stop_if_signalled();
    look_at_stops();
    if (status_.counts().jobs != jobs_told_) {
        jobs_told_ = status_.counts().jobs;
        report_.job_started();
    }
    keys_.take_for_command();
}

// A Ctrl-Z that could not stop the process, and keys typed into the
// screen of a stopped one, are told as they are found.
void Session::look_at_stops() {
    if (const unsigned refused = world_.signals.refused_stops(); refused != refused_stops_) {
        refused_stops_ = refused;
        report_.hint("Ctrl-Z: this terminal cannot suspend the program (no job control)");
    }
    if (const unsigned dropped = world_.terminal.stale_key_drops(); dropped != stale_key_drops_) {
        stale_key_drops_ = dropped;
        report_.hint("keys typed while the program was stopped were dropped");
    }
}

void Session::stop_if_signalled() {
    if (const int sig = world_.signals.pending_stop(); sig != 0) stop_for_signal(sig);
}

void Session::stop_for_signal(int sig) {
    report_.trace("stopped by signal " + std::to_string(sig));
    if (history_) history_->cut_short("signal " + std::to_string(sig));
    // Only a device that went away leaves a frame half sent here: the rest
    // of it will never come, and the stop frame must not count as its end.
    if (feed_.mid_frame()) {
        if (line_.device && line_.device->presence() != Presence::present)
            report_.trace_never_left(line_.device->departure().unsent);
        feed_.frame_given_up(now_tick());
    }
    frames_.stop_at_end();
    line_.line->close();
    throw pc::Halt{exit_signal_base + sig};
}

// As on a signal, the plotter is stopped; the program goes back to its menu.
void Session::end_command() {
    report_.trace("command ended by the operator");
    if (history_) history_->cut_short("Esc");
    frames_.stop();
    report_.headless("command ended");
    journal_.command_cut_short();
    if (status_.counts().job_running)
        if (std::string logs = unfinished_logs_text(machine_, command_files_); !logs.empty())
            report_.job_notice(logs);
    throw pc::CommandAborted{};
}

void Session::hang_up() { stop_for_signal(SIGHUP); }

std::uint32_t Session::now_tick() const { return pc::ticks_at(line_.clock->now_us()); }

// --- setting up, running, finishing ----------------------------------------

std::string Session::start_refusal() const {
    if (std::string error = current_folder_refusal(); !error.empty()) return error;
    if (std::string error; !options_.headless && !world_.terminal.available(error)) return error;
    pc::DosDrives drives;
    set_up_drives(drives, options_);
    if (std::string error = output_clash(options_, drives); !error.empty()) return error;
    return RunFiles::check(options_);
}

std::string Session::board_path() const {
    pc::DosDrives drives;
    set_up_drives(drives, options_);
    return drives.resolve(board::board_file).string();
}

ResumeHost Session::resume_host() {
    ResumeHost h;
    h.line = line_.line.get();
    h.clock = line_.clock.get();
    h.skip_clock_to = [this](std::uint64_t us) { line_.clock->skip_to(us); };
    h.keyboard = &keys_.keyboard();
    h.on_idle = machine_.on_idle;
    h.on_frame_start = machine_.on_frame_start;
    h.on_busy = machine_.on_busy;
    h.pen_down = [this] { return pen_.pen_down(); };
    return h;
}

std::string Session::open_line() {
    if (options_.simulate) {
        sim_settings_.step_rate = options_.step_rate;
        sim_settings_.keep = sim::Keep::strokes;  // all the SVG needs
    }
    if (std::string error = world_.open_line(options_, sim_settings_, world_.signals, world_.loop, line_);
        !error.empty())
        return error;
    if (line_.device) line_.device->on_gone = [this] { report_.trace("serial device gone"); };
    HoldHost hold_host;
    hold_host.take_signals = [this] { stop_if_signalled(); };
    hold_host.draw = [this] { draw_terminal(true); };
    hold_host.next_key = [this](int timeout_ms) { return keys_.next_for_hold(timeout_ms); };
    // Headless, only the script can continue; once it has nothing due, no
    // one ever will, and the run ends as when its keys run out.
    if (options_.headless && !(world_.web && world_.web->waits_for_keys()))
        hold_host.nobody_to_answer = [this] {
            report_.trace("no key to end the hold");
            line_.line->close();
            throw pc::Halt{exit_keys_ran_out};
        };
    hold_.emplace(*line_.clock, state_, std::move(hold_host));
    return {};
}

// The drawing first: written now, so that a path that cannot be written
// shows at once, before the trace and the screen file are emptied.
std::string Session::open_outputs() {
    if (std::string error; drawing_ && !drawing_->write_first(error)) return error;
    if (std::string error = files_.open(options_); !error.empty()) return error;
    observers_.attach(LinkPipeline::Stage::trace, journal_.gated(files_.trace()));
    report_.set_trace(files_.trace());
    return {};
}

void Session::set_up_machine() {
    machine_.heap.set_limit(heap_limit_bytes);
    machine_.clock = line_.clock.get();
    machine_.uart.attach(line_.line.get());
    // The journal hears the program's own frames first; the host's frames
    // go to the feed alone.
    machine_.observer = journal_.observer(&feed_);
    machine_.keyboard = journal_.keyboard(&keys_.keyboard());
    machine_.on_idle = [this] { on_idle(); };
    machine_.on_frame_start = [this] { on_frame_start(); };
    machine_.on_busy = [this] { on_idle(); };
    // What the program told on its first run is not told again while its
    // job is brought forward, and nothing of it goes into the trace.
    observers_.attach(LinkPipeline::Stage::reports, journal_.gated(&link_reports_));
    observers_.attach(LinkPipeline::Stage::pen, &pen_);
    observers_.attach(LinkPipeline::Stage::in_flight, &in_flight_);
    set_up_drives(machine_.drives, options_);
    set_up_environment(machine_.environment, options_);
    if (line_.sim) {
        sim_jobs_.emplace(*line_.sim);
        observers_.attach(LinkPipeline::Stage::sim_jobs, &*sim_jobs_);
    }
    // While the job runs, a dry run of it tells the job's total and time:
    // worth its CPU when a terminal shows the result, or a journal keeps
    // the total for the resume's "frame 59 of 207".
    if ((!options_.headless || !journal_.path().empty()) && world_.dry_run) {
        dry_run_.emplace(*world_.dry_run, machine_, sim_settings_);
        observers_.attach(LinkPipeline::Stage::dry_run, &*dry_run_);
    }
    set_up_parts();
}

void Session::set_up_parts() {
    context_.emplace(RunContext{line_, feed_, status_, pen_, in_flight_, state_, *hold_, report_, *this,
                                frames_, run_status_});
    journal_.set_up(*context_, world_.terminal, [this] { draw_terminal(true); });
    if (line_.device) {
        device_.emplace(*context_, *line_.device, options_, world_.terminal, world_.signals, world_.time);
        device_->on_frame_goes_again = [this] { journal_.frame_goes_again(); };
    }
    // The waits of the host's own frames are turns of the run, as the
    // program's are.
    frames_.on_turn = [this] {
        stop_if_signalled();
        if (device_) device_->before_turn();
    };
    pause_.emplace(*context_, device_ ? &*device_ : nullptr);
    // Under --no-view the picture's model is kept for the SVG's strokes still to come.
    if (!options_.headless && (!options_.no_view || line_.sim)) {
        const char* term = world_.environment("TERM");
        picture_.emplace(cell_font_for(term ? term : ""), world_.terminal,
                         dry_run_ ? world_.dry_run : nullptr, world_.time, !options_.no_view);
        observers_.attach(LinkPipeline::Stage::picture, &picture_->observer());
    }
    if (world_.web) observers_.attach(LinkPipeline::Stage::web, &world_.web->observer());
    if (line_.sim) {
        drawing_.emplace(options_.svg, *line_.sim, picture_ ? &*picture_ : nullptr, status_, report_,
                         world_.time, world_.signals);
        if (picture_) picture_->on_plan = [this] { drawing_->plan_arrived(); };
    }
    if (picture_ && world_.web)
        picture_->on_plan = [this, drawing = std::move(picture_->on_plan)] {
            if (drawing) drawing();
            world_.web->plan_arrived(picture_->planned());
        };
    outputs_.emplace(files_, machine_, report_);
    if (const std::string path = default_history_path(world_.environment); !path.empty())
        history_.emplace(*context_, world_.dry_run, world_.time, path, line_.line->name(), board_path());
    for (SessionPart* part : std::initializer_list<SessionPart*>{
             &journal_, device_ ? &*device_ : nullptr, &*pause_, picture_ ? &*picture_ : nullptr,
             drawing_ ? &*drawing_ : nullptr, &*outputs_, history_ ? &*history_ : nullptr})
        if (part) parts_.push_back(part);
}

// Runs the program; a failure of our own still stops the plotter. A dry
// run's child has no business with the plotter or the terminal: whatever
// ends its job early ends it.
int Session::run_program() {
    const auto in_dry_run = [this] { return world_.dry_run && world_.dry_run->in_child(); };
    try {
        return console::main_program();
    } catch (const pc::Halt& halt) {
        if (in_dry_run()) abandon_dry_run();
        return halt.exit_code;
    } catch (const ResumeFailed& failed) {
        // Nothing of the job has gone to the plotter yet.
        if (in_dry_run()) abandon_dry_run();
        report_.tell("journal " + journal_.path() + " cannot be resumed: " + failed.reason);
        return exit_usage;
    } catch (const std::exception& e) {
        if (in_dry_run()) abandon_dry_run();
        frames_.stop_at_end();
        report_.tell(std::string("stopped after an internal error: ") + e.what());
        return exit_failure;
    }
}

// Whatever way the run ended: the files, the line, the terminal, the summary.
void Session::finish() {
    if (history_) history_->run_ends();
    if (world_.dry_run) world_.dry_run->stop();
    journal_.run_ends();
    if (std::string error = files_.write_screen(machine_.screen); !error.empty())
        report_.output_failed(error);
    if (drawing_) drawing_->write_last();
    if (std::string error = files_.finish_trace(); !error.empty()) report_.output_failed(error);
    outputs_->look(false);
    line_.line->close();
    if (world_.web) {
        world_.web->publish(run_status_, machine_.screen, false, true);
        world_.web->stop();
    }
    world_.terminal.close();
    if (!options_.headless) report_.told_again();
    if (line_.sim)
        report_.line(statistics_line(line_.sim->controller().stats(), status_.counts().timeouts,
                                     line_.clock->now_us()));
}

// --- what the operator sees --------------------------------------------------

void Session::keep_status() {
    RunStatus& s = run_status_;
    const bool holding = hold_ && hold_->holding();
    put_link(s, line_.line->name(), status_.counts(), line_.line->gone(), holding);
    s.job = job_progress(status_.counts(), now_tick(), world_.dry_run);
    s.at_menu = state_ == RunState::menu;
    s.held = holding;
    s.paused = holding ? hold_->reason() == pause_reason_text : state_ == RunState::pause_asked;
    s.notice = hold_ ? hold_->notice() : std::string();
    if (s.notice.empty()) s.notice = journal_.notice();
    s.position = {plotter::pos_x, plotter::pos_y, pen_.pen_down()};
    s.message = report_.newest();
    s.message_tick = report_.newest_tick();
}

// The status is kept headless too, for a face other than the terminal.
void Session::draw_terminal(bool about_to_wait) {
    keep_status();
    if (world_.web) world_.web->publish(run_status_, machine_.screen, journal_.offering(), about_to_wait);
    if (!world_.terminal.active()) return;
    const RunStatus& s = run_status_;
    const Report::Moment moment{s.at_menu, s.job.has_value(), world_.terminal.status_room()};
    // The page's address (with its token, for this terminal alone) until the first key.
    const std::string notice = s.notice.empty() && world_.web ? world_.web->notice() : s.notice;
    const Report::Shown shown =
        report_.status_row(status_line(s), notice, world_.time.now_us(), about_to_wait, moment);
    world_.terminal.draw(machine_.screen, shown.status, shown.alert);
    for (SessionPart* part : parts_) part->drawn();
}

}  // namespace host
