#include "session/host_run.h"

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

#include "base/format.h"
#include "board/plot_job.h"
#include "board/steps.h"
#include "console/main_program.h"
#include "line/stop_frame.h"
#include "outputs/run_paths.h"
#include "picture/cell_font.h"
#include "process/monotonic_time.h"
#include "process/signals.h"
#include "process/timing.h"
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

int usage_error(const std::string& message) {
    std::cerr << "plotter: " << message << '\n';
    return exit_usage;
}

HostRun::HostRun(const Options& options, OperatorTerminal& terminal, ProcessSignals& signals, DryRun* dry_run)
    : options_(options),
      terminal_(terminal),
      signals_(signals),
      dry_run_obj_(dry_run),
      drawing_(options.svg),
      reports_([this](const std::string& message) { tell_operator(message); }, options.headless,
               [this] { return line_.line && line_.line->gone(); }),
      keyboard_(
          options.keys, [this] { before_key_read(); }, [this](KeyBytes& keys) { wait_for_keys(keys); }) {}

// Nothing of the operator's is touched before the start has succeeded: the
// checks come first, then the line and the terminal, and only then are the
// output files created or emptied.
int HostRun::run() {
    if (std::string error = start_refusal(); !error.empty()) return usage_error(error);
    if (std::string error = open_line(); !error.empty()) return usage_error(error);
    set_up_machine();
    pc::MachineScope scope(machine_);
    std::string error;
    if (!options_.headless && !terminal_.open(error)) {
        line_.line->close();
        return usage_error(error);
    }
    if (error = open_outputs(); !error.empty()) {
        terminal_.close();
        line_.line->close();
        return usage_error(error);
    }
    const int code = run_program();
    finish();
    return exit_status(code);
}

// --- the hooks --------------------------------------------------------------

void HostRun::on_idle() {
    if (device_lost()) hold_for_device();
    take_turn();
    const std::uint32_t tick = now_tick();
    if (tick == drawn_tick_) return;
    drawn_tick_ = tick;
    check_outputs(false);
    draw_terminal(false);
    write_drawing_while_plotting();
}

void HostRun::on_frame_start() {
    if (end_at_frame_start_) {
        end_at_frame_start_ = false;
        end_command();
    }
    if (device_lost()) hold_for_device();
    take_turn();
    if (pause_asked_) hold_command();
}

void HostRun::before_key_read() {
    pause_asked_ = false;  // the command it was meant for has ended
    end_at_frame_start_ = false;
    take_turn();
    reports_.next_command();
    write_drawing_if_changed();
    check_outputs(true);
    draw_terminal(true);
}

// The menu's wait looks at the clock now and then, and wakes in time for a
// redraw of the picture that is due.
int HostRun::key_wait_ms() {
    int wait = menu_clock_turn_ms;
    if (view_)
        if (const int due = view_->wait_ms(view_now_ms()); due >= 0 && due < wait) wait = due;
    return wait;
}

void HostRun::wait_for_keys(KeyBytes& keys) {
    if (options_.headless) {
        line_.line->close();
        throw pc::Halt{exit_keys_ran_out};
    }
    for (;;) {
        switch (terminal_.wait_keys(keys, key_wait_ms())) {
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
        draw_terminal(true);
    }
}

// --- between the program's frames ----------------------------------------

// A frame half sent is let finish first, so that nothing of the host's
// lands inside it (unless nothing can be sent any more).
void HostRun::take_turn() {
    if (feed_.mid_frame() && !line_.line->gone()) return;
    between_frames();
}

void HostRun::between_frames() {
    stop_if_signalled();
    take_command_keys();
}

void HostRun::stop_if_signalled() {
    if (const int sig = signals_.pending_stop(); sig != 0) stop_for_signal(sig);
}

void HostRun::stop_for_signal(int sig) {
    if (TraceFile* trace = files_.trace())
        trace->note(now_tick(), "stopped by signal " + std::to_string(sig));
    // Only a device that went away leaves a frame half sent here: the rest
    // of it will never come, and the stop frame must not count as its end.
    if (feed_.mid_frame()) feed_.frame_given_up(now_tick());
    // A signal may come while the run is held; the stop frame's bytes take
    // their time on the wire all the same.
    line_.clock->release_all();
    send_stop_frame(*line_.line, *line_.clock, &feed_);
    line_.line->close();
    throw pc::Halt{exit_signal_base + sig};
}

// --- pausing and ending a command ------------------------------------------

void HostRun::take_command_keys() {
    if (machine_.commands_running == 0) return;
    if (terminal_.active()) {
        KeyBytes typed;
        if (terminal_.wait_keys(typed, 0) == KeyWait::hangup) stop_for_signal(SIGHUP);
        keyboard_.add_typed(typed);
    }
    // An Esc while the command runs ends nothing: only a paused one ends.
    while (!pause_asked_) {
        std::uint8_t key = keyboard_.take_hold_key();
        if (key == 0) key = take_timed_key();
        if (key == 0) return;
        pause_asked_ = key == hold_continue_key;
    }
}

// A scripted Space waits while a hold cannot be continued yet.
std::uint8_t HostRun::take_timed_key() {
    const std::vector<TimedKey>& timed = options_.timed_keys;
    if (next_timed_key_ >= timed.size() || status_.counts().frames < timed[next_timed_key_].frames) return 0;
    const std::uint8_t key = timed[next_timed_key_].key;
    if (key == hold_continue_key && hold_->holding() && !hold_->can_continue()) return 0;
    ++next_timed_key_;
    return key;
}

std::uint8_t HostRun::next_hold_key(int timeout_ms) {
    if (const std::uint8_t key = keyboard_.take_hold_key()) return key;
    if (const std::uint8_t key = take_timed_key()) return key;
    if (!terminal_.active()) return 0;
    KeyBytes typed;
    if (terminal_.wait_keys(typed, timeout_ms) == KeyWait::hangup) stop_for_signal(SIGHUP);
    keyboard_.add_typed(typed);
    return keyboard_.take_hold_key();
}

void HostRun::note(const std::string& text) {
    if (TraceFile* trace = files_.trace()) trace->note(now_tick(), text);
}

// The pen is raised with the frame the job raises it with before travel,
// and put back as the job sets it down, with the free frame and its settle.
void HostRun::hold_command() {
    pause_asked_ = false;
    HeldClock& clock = *line_.clock;
    note("paused by the operator");
    if (options_.headless) std::cerr << "plotter: paused after frame " << status_.counts().frames << '\n';
    const bool lifted = pen_.pen_down() && !line_.line->gone();
    if (lifted) {
        note("host: pen up for the pause");
        const plotter::EncodedFrame lift = plotter::encode_frame(
            plotter::motion_frame(plotter::up_command, board::travel_lift, plotter::speed));
        send_host_motion(*line_.line, clock, &feed_, lift, [this] { stop_if_signalled(); });
    }
    if (TraceFile* trace = files_.trace()) trace->flush();
    if (hold_->hold("paused") == HoldEnd::abort) end_command();
    // A device pulled during the pause is waited for before the pen goes
    // down on it.
    if (line_.device) line_.device->check_node(true);
    if (device_lost()) hold_for_device();
    if (lifted) {
        note("host: pen down after the pause");
        send_host_frame(*line_.line, clock, &feed_, plotter::encode_frame(plotter::free_frame));
        host_pause(clock, &feed_, plotter::free_pause_ms);
    }
    note("continued");
    if (options_.headless) std::cerr << "plotter: continued\n";
}

// As on a signal, the plotter is stopped; the program goes back to its menu.
void HostRun::end_command() {
    note("command ended by the operator");
    send_stop_frame(*line_.line, *line_.clock, &feed_);
    if (options_.headless) std::cerr << "plotter: command ended\n";
    throw pc::CommandAborted{};
}

// --- a serial device that goes away and comes back ------------------------

// Once the command is to end at its next frame, nothing more goes to the line.
bool HostRun::device_lost() const {
    return line_.device && line_.device->presence() != Presence::present && !end_at_frame_start_;
}

void HostRun::hold_for_device() {
    SerialDevice& device = *line_.device;
    const LostFrame lost = assess_lost_frame(in_flight_, device.departure(), device.rx_ready());
    note("held: " + loss_text(lost));
    if (!device.comes_back()) note(not_coming_back_text(device.name()));
    tell_headless("serial device " + device.name() + " went away: " + loss_text(lost) +
                  "; held until it is back");
    if (TraceFile* trace = files_.trace()) trace->flush();
    next_reopen_us_ = 0;
    bool back = false;
    const auto turn = [&] { look_for_device(lost, back); };
    while (hold_->hold(gone_notice(lost), turn) == HoldEnd::abort) {
        // Outside a command (the start frame, the exit frame) there is none to end.
        if (machine_.commands_running > 0) {
            end_command_for_device(lost);
            return;
        }
    }
    go_on_after_device(lost);
}

void HostRun::look_for_device(const LostFrame& lost, bool& back) {
    SerialDevice& device = *line_.device;
    if (back) device.check_node(true);
    if (back && device.presence() == Presence::gone) {
        back = false;
        note("serial device gone again");
    }
    const std::uint64_t now = monotonic_us();
    if (!back && now >= next_reopen_us_) {
        next_reopen_us_ = now + reopen_interval_us;
        std::string error;
        back = device.reopen(error);
        if (back) {
            note("serial device back: " + device.name() + " opened again (" + device.node_path() + ")");
            const bool by_itself = options_.on_reconnect == OnReconnect::go_on;
            tell_headless("serial device " + device.name() + " is back: " + plan_text(lost) +
                          (by_itself ? "" : "; Space goes on, Esc ends the command"));
            if (TraceFile* trace = files_.trace()) trace->flush();
            if (by_itself) hold_->go_on();
        }
    }
    hold_->set_can_continue(back);
    if (back) hold_->set_reason(back_notice(lost));
    // Without a terminal the hold does not wait for keys: it waits here for
    // the next try, or for a signal.
    if (!back && !terminal_.active()) {
        pc::Clock& inner = line_.clock->inner();
        const std::uint64_t wait_us = next_reopen_us_ - std::min(next_reopen_us_, monotonic_us());
        inner.wait_until(inner.now_us() + wait_us, signals_.wake_fd(), POLLIN);
        signals_.drain_wake();
    }
}

void HostRun::go_on_after_device(const LostFrame& lost) {
    SerialDevice& device = *line_.device;
    device.take_up();
    note(going_on_text(lost));
    tell_headless(going_on_text(lost));
    switch (lost.recovery) {
        case Recovery::resend:
            note("host: sent again " + hex_bytes(lost.resend));
            // A device that goes again meanwhile holds the run again at the
            // program's next step, with the same frame in doubt.
            for (std::size_t i = 0; i < lost.resend.size() && !device.gone(); ++i)
                send_host_bytes(device, *line_.clock, nullptr, std::span(lost.resend).subspan(i, 1));
            break;
        case Recovery::take_answer:
            device.take_as_received(taken_answer);
            break;
        case Recovery::nothing:
            break;
    }
}

// The motion whose answer the device took with it had left whole: it counts
// in the position, so the command ends only after the program has taken
// that answer, before its next frame.
void HostRun::end_command_for_device(const LostFrame& lost) {
    SerialDevice& device = *line_.device;
    device.take_up();
    if (lost.recovery == Recovery::take_answer) {
        note("the answer to " + lost.frame + " taken as received; the command ends before its next frame");
        device.take_as_received(taken_answer);
        end_at_frame_start_ = true;
        return;
    }
    if (lost.recovery == Recovery::resend) feed_.frame_given_up(now_tick());
    if (in_flight_.awaiting_reply()) feed_.reply_wait(now_tick(), false);
    end_command();
}

void HostRun::tell_headless(const std::string& message) {
    if (options_.headless) std::cerr << "plotter: " << message << '\n';
}

// --- setting up, running, finishing ----------------------------------------

std::string HostRun::start_refusal() const {
    if (std::string error = current_folder_refusal(); !error.empty()) return error;
    if (std::string error; !options_.headless && !terminal_.available(error)) return error;
    pc::DosDrives drives;
    set_up_drives(drives, options_);
    if (std::string error = output_clash(options_, drives); !error.empty()) return error;
    return RunFiles::check(options_);
}

std::string HostRun::open_line() {
    if (options_.simulate) {
        sim_settings_.step_rate = options_.step_rate;
        sim_settings_.keep = sim::Keep::strokes;  // all the SVG needs
    }
    auto on_gone = [this] {
        if (TraceFile* trace = files_.trace()) trace->note(now_tick(), "serial device gone");
    };
    if (std::string error = open_run_line(options_, sim_settings_, signals_, on_gone, line_); !error.empty())
        return error;
    HoldHost hold_host;
    hold_host.take_signals = [this] { stop_if_signalled(); };
    hold_host.draw = [this] { draw_terminal(true); };
    hold_host.next_key = [this](int timeout_ms) { return next_hold_key(timeout_ms); };
    // Headless, only the script can continue; once it has nothing due, no
    // one ever will, and the run ends as when its keys run out.
    if (options_.headless)
        hold_host.nobody_to_answer = [this] {
            note("no key to end the hold");
            line_.line->close();
            throw pc::Halt{exit_keys_ran_out};
        };
    hold_.emplace(*line_.clock, std::move(hold_host));
    return {};
}

// The drawing first: written now, so that a path that cannot be written
// shows at once, before the trace and the screen file are emptied.
std::string HostRun::open_outputs() {
    if (std::string error; line_.sim && !write_drawing(false, error)) return error;
    if (std::string error = files_.open(options_); !error.empty()) return error;
    // Told of the link after the status and the reports.
    behind_status_.add(files_.trace());
    return {};
}

void HostRun::set_up_machine() {
    machine_.heap.set_limit(heap_limit_bytes);
    machine_.clock = line_.clock.get();
    machine_.uart.attach(line_.line.get());
    machine_.observer = &feed_;
    machine_.keyboard = &keyboard_;
    machine_.on_idle = [this] { on_idle(); };
    machine_.on_frame_start = [this] { on_frame_start(); };
    machine_.on_busy = [this] { on_idle(); };
    behind_status_.add(&reports_);
    behind_status_.add(&pen_);
    behind_status_.add(&in_flight_);
    set_up_drives(machine_.drives, options_);
    if (line_.sim) {
        sim_jobs_.emplace(*line_.sim);
        behind_status_.add(&*sim_jobs_);
    }
    // While the job runs, a dry run of it (only worth its CPU when a
    // terminal shows the result) tells the job's total and time.
    if (!options_.headless && dry_run_obj_) {
        // The picture's model hears of a job before the dry run forks for
        // it, so that the child starts from a cleared picture too.
        if (!options_.no_view) {
            view_.emplace(cell_font_for(std::getenv("TERM") ? std::getenv("TERM") : ""), terminal_,
                          dry_run_obj_);
            behind_status_.add(&view_->observer());
        }
        dry_run_.emplace(*dry_run_obj_, machine_, sim_settings_);
        behind_status_.add(&*dry_run_);
    }
}

// Runs the program; a failure of our own still stops the plotter. A dry
// run's child has no business with the plotter or the terminal: whatever
// ends its job early ends it.
int HostRun::run_program() {
    try {
        return console::main_program();
    } catch (const pc::Halt& halt) {
        if (dry_run_obj_ && dry_run_obj_->in_child()) abandon_dry_run();
        return halt.exit_code;
    } catch (const std::exception& e) {
        if (dry_run_obj_ && dry_run_obj_->in_child()) abandon_dry_run();
        send_stop_frame(*line_.line, *line_.clock, &feed_);
        tell_operator(std::string("stopped after an internal error: ") + e.what());
        return exit_failure;
    }
}

// Whatever way the run ended: the files, the line, the terminal, the summary.
void HostRun::finish() {
    if (dry_run_obj_) dry_run_obj_->stop();
    if (std::string error = files_.write_screen(machine_.screen); !error.empty()) output_failed(error);
    // Unless the last command left it as it is, the drawing is written once
    // more; a stream (a FIFO) takes its one drawing now.
    std::string svg_error;
    if (line_.sim && !write_drawing(true, svg_error, true)) output_failed(svg_error);
    if (std::string error = files_.finish_trace(); !error.empty()) output_failed(error);
    check_outputs(false);
    line_.line->close();
    terminal_.close();
    // What the status row showed is gone with the terminal: say it again.
    if (!options_.headless)
        for (const std::string& message : told_) std::cerr << "plotter: " << message << '\n';
    if (line_.sim)
        std::cerr << "plotter: "
                  << statistics_line(line_.sim->controller().stats(), status_.counts().timeouts,
                                     line_.clock->now_us())
                  << '\n';
}

// --- what the operator sees --------------------------------------------------

std::uint32_t HostRun::now_tick() const { return pc::ticks_at(line_.clock->now_us()); }

int HostRun::exit_status(int code) const {
    const bool ran = code == exit_success || code == exit_keys_ran_out;
    return ran && output_failed_ ? exit_output_failed : code;
}

// On stderr when headless, on the status row (or title) otherwise.
void HostRun::tell_operator(const std::string& message) {
    alert_ = message;
    if (std::find(told_.begin(), told_.end(), message) == told_.end()) told_.push_back(message);
    if (options_.headless) std::cerr << "plotter: " << message << '\n';
    draw_terminal(true);
}

void HostRun::output_failed(const std::string& message) {
    output_failed_ = true;
    if (std::find(told_.begin(), told_.end(), message) != told_.end()) return;
    tell_operator(message);
}

// Cheap without `flush`: it runs on every tick of a job, so that a failed
// write is told when it happens, not when the job is over.
void HostRun::check_outputs(bool flush) {
    if (std::string error = flush ? files_.flush_trace() : files_.trace_fault(); !error.empty())
        output_failed(error);
    const std::vector<pc::WriteFault>& faults = machine_.write_faults;
    for (; write_faults_seen_ < faults.size(); ++write_faults_seen_) {
        const pc::WriteFault& fault = faults[write_faults_seen_];
        output_failed("cannot write log file " + fault.host_path + ": " + std::strerror(fault.error));
    }
}

void HostRun::draw_terminal(bool about_to_wait) {
    if (!terminal_.active()) return;
    std::string status = status_text(line_.line->name(), status_.counts(), line_.line->gone(),
                                     job_progress(status_.counts(), now_tick(), dry_run_obj_));
    // A hold's notice comes first, on the status row and on the overlay of a
    // terminal without a row to spare.
    std::string alert = alert_;
    if (const std::string notice = hold_ ? hold_->notice() : std::string(); !notice.empty()) {
        status = notice + " | " + status;
        alert = alert.empty() ? notice : notice + " | " + alert;
        about_to_wait = true;
    }
    terminal_.draw(machine_.screen, throttled_status(status_shown_, status, monotonic_us(), about_to_wait),
                   alert);
    // The strokes still to come go into the SVG as soon as they are known.
    if (std::string error; view_ && view_->draw(view_now_ms()) && line_.sim && !write_drawing(false, error))
        output_failed(error);
}

// After every command: the program is about to wait for a key.
void HostRun::write_drawing_if_changed() {
    if (!line_.sim) return;
    if (std::string error; !write_drawing(true, error)) output_failed(error);
}

// So that a browser reloading the SVG follows the job as the picture does.
// A large drawing is written less often: its writing takes at most a
// fiftieth of the time.
void HostRun::write_drawing_while_plotting() {
    if (!view_ || !line_.sim || !status_.counts().job_running) return;
    const std::uint64_t now = view_now_ms();
    if (now < next_drawing_ms_) return;
    if (std::string error; !write_drawing(true, error)) output_failed(error);
    next_drawing_ms_ =
        now + std::max<std::uint64_t>(drawing_interval_ms, drawing_time_share * (view_now_ms() - now));
}

bool HostRun::write_drawing(bool only_if_changed, std::string& error, bool last) {
    const sim::StrokeStream none;
    const sim::StrokeStream& planned = view_ ? view_->planned() : none;
    const sim::Controller& c = line_.sim->controller();
    if (last) return drawing_.finish(c, error, planned);
    return only_if_changed ? drawing_.write_if_changed(c, error, planned) : drawing_.write(c, error, planned);
}

}  // namespace host
