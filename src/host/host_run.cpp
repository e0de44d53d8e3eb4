#include "host/host_run.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>

#include "base/format.h"
#include <exception>
#include <filesystem>
#include <iostream>

#include "board/plot_job.h"
#include "console/main_program.h"
#include "host/cell_font.h"
#include "host/job_progress.h"
#include "host/monotonic_time.h"
#include "host/signals.h"
#include "host/stop_frame.h"
#include "host/terminal.h"

namespace host {

namespace {

// What the program may take from the heap. The largest boards need a few
// megabytes; a board file that is one endless line (a device, say) ends
// with the board job's "no memory" message instead of exhausting the host.
constexpr std::size_t heap_limit_bytes = std::size_t{256} << 20;

// How often the SVG is written while a job runs beside its picture, at most.
constexpr std::uint64_t drawing_interval_ms = 2000;

void set_up_drives(pc::DosDrives& drives, const Options& options) {
    const std::filesystem::path here = std::filesystem::current_path();
    drives.map_drive('D', here);
    drives.set_current(here);
    for (const DriveMapping& d : options.drives) drives.map_drive(d.letter, std::filesystem::absolute(d.folder));
    if (!options.board.empty()) drives.redirect(board::board_file, std::filesystem::absolute(options.board));
}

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

HostRun::HostRun(const Options& options)
    : options_(options),
      drawing_(options.svg),
      keyboard_(
          options.keys, [this] { before_key_read(); }, [this](KeyBytes& keys) { wait_for_keys(keys); }) {}

int HostRun::run() {
    if (std::string error; !options_.headless && !terminal_available(error)) return usage_error(error);
    if (std::string error = files_.open(options_); !error.empty()) return usage_error(error);
    behind_status_.add(files_.trace());
    if (std::string error = open_line(); !error.empty()) return usage_error(error);
    set_up_machine();
    pc::MachineScope scope(machine_);
    if (!options_.headless) {
        std::string error;
        if (!terminal_open(error)) {
            line_.line->close();
            return usage_error(error);
        }
    }
    const int code = run_program();
    finish();
    return code;
}

// --- the hooks --------------------------------------------------------------

void HostRun::on_idle() {
    take_turn();
    const std::uint32_t tick = now_tick();
    if (tick == drawn_tick_) return;
    drawn_tick_ = tick;
    draw_terminal(false);
    write_drawing_while_plotting();
}

void HostRun::before_key_read() {
    take_turn();
    draw_terminal(true);
    write_drawing_if_changed();
    if (TraceFile* trace = files_.trace()) trace->flush();
}

void HostRun::wait_for_keys(KeyBytes& keys) {
    if (options_.headless) {
        line_.line->close();
        throw pc::Halt{exit_keys_ran_out};
    }
    for (;;) {
        switch (terminal_wait_keys(keys, view_ ? view_->wait_ms(view_now_ms()) : -1)) {
            case KeyWait::keys:
                return;
            case KeyWait::hangup:
                stop_for_signal(SIGHUP);
            case KeyWait::woken:
                break;
        }
        take_turn();
        draw_terminal(true);
    }
}

// --- between the program's frames ----------------------------------------

// A frame half sent is let finish first, so that nothing of the host's
// lands inside it (unless nothing can be sent any more).
void HostRun::take_turn() {
    if (status_.mid_frame() && !line_.line->gone()) return;
    between_frames();
}

void HostRun::between_frames() {
    if (const int sig = pending_stop_signal(); sig != 0) stop_for_signal(sig);
}

void HostRun::stop_for_signal(int sig) {
    if (TraceFile* trace = files_.trace()) trace->note(now_tick(), "stopped by signal " + std::to_string(sig));
    send_stop_frame(*line_.line, *line_.clock, &status_);
    line_.line->close();
    throw pc::Halt{exit_signal_base + sig};
}

// --- setting up, running, finishing ----------------------------------------

std::string HostRun::open_line() {
    if (options_.simulate) sim_settings_.step_rate = options_.step_rate;
    auto on_gone = [this] {
        if (TraceFile* trace = files_.trace()) trace->note(now_tick(), "serial device gone");
        tell_operator("serial device " + options_.serial + " went away; nothing reaches the plotter now");
    };
    if (std::string error = open_run_line(options_, sim_settings_, on_gone, line_); !error.empty())
        return error;
    // Written now, so that a path that cannot be written shows at once.
    if (std::string error; line_.sim && !write_drawing(false, error)) return error;
    return {};
}

void HostRun::set_up_machine() {
    machine_.heap.set_limit(heap_limit_bytes);
    machine_.clock = line_.clock.get();
    machine_.uart.attach(line_.line.get());
    machine_.observer = &status_;
    machine_.keyboard = &keyboard_;
    machine_.on_idle = [this] { on_idle(); };
    set_up_drives(machine_.drives, options_);
    // While the job runs, a dry run of it (only worth its CPU when a
    // terminal shows the result) tells the job's total and time.
    if (!options_.headless) {
        // The picture's model hears of a job before the dry run forks for
        // it, so that the child starts from a cleared picture too.
        if (!options_.no_view) {
            view_.emplace(cell_font_for(std::getenv("TERM") ? std::getenv("TERM") : ""));
            behind_status_.add(&view_->observer());
        }
        dry_run_.emplace(machine_, sim_settings_);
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
        if (in_dry_run()) abandon_dry_run();
        return halt.exit_code;
    } catch (const std::exception& e) {
        if (in_dry_run()) abandon_dry_run();
        send_stop_frame(*line_.line, *line_.clock, &status_);
        alert_ = std::string("stopped after an internal error: ") + e.what();
        return exit_failure;
    }
}

// Whatever way the run ended: the files, the line, the terminal, the summary.
void HostRun::finish() {
    stop_dry_run();
    files_.write_screen(machine_.screen);
    std::string svg_error;
    if (line_.sim && !write_drawing(false, svg_error)) alert_ = svg_error;
    files_.finish_trace();
    line_.line->close();
    terminal_close();
    if (!options_.headless && !alert_.empty()) std::cerr << "plotter: " << alert_ << '\n';
    if (line_.sim)
        std::cerr << "plotter: "
                  << statistics_line(line_.sim->controller().stats(), status_.counts().timeouts,
                                     line_.clock->now_us())
                  << '\n';
}

// --- what the operator sees --------------------------------------------------

std::uint32_t HostRun::now_tick() const { return pc::ticks_at(line_.clock->now_us()); }

// Once per message: on stderr when headless, on the status row otherwise.
void HostRun::tell_operator(const std::string& message) {
    if (message == alert_) return;
    alert_ = message;
    if (options_.headless) std::cerr << "plotter: " << message << '\n';
}

void HostRun::draw_terminal(bool about_to_wait) {
    if (!terminal_active()) return;
    const std::string status = status_text(line_.line->name(), status_.counts(), line_.line->gone(),
                                           job_progress(status_.counts(), now_tick()));
    terminal_draw(machine_.screen, throttled_status(status_shown_, status, monotonic_us(), about_to_wait),
                  alert_);
    // The strokes still to come go into the SVG as soon as they are known.
    if (std::string error; view_ && view_->draw(view_now_ms()) && line_.sim && !write_drawing(false, error))
        tell_operator(error);
}

// After every command: the program is about to wait for a key.
void HostRun::write_drawing_if_changed() {
    if (!line_.sim) return;
    if (std::string error; !write_drawing(true, error)) tell_operator(error);
}

// So that a browser reloading the SVG follows the job as the picture does.
// A large drawing is written less often: its writing takes at most a
// fiftieth of the time.
void HostRun::write_drawing_while_plotting() {
    if (!view_ || !line_.sim || !status_.counts().job_running) return;
    const std::uint64_t now = view_now_ms();
    if (now < next_drawing_ms_) return;
    if (std::string error; !write_drawing(true, error)) tell_operator(error);
    next_drawing_ms_ = now + std::max<std::uint64_t>(drawing_interval_ms, 50 * (view_now_ms() - now));
}

bool HostRun::write_drawing(bool only_if_changed, std::string& error) {
    const std::vector<sim::Segment> planned = view_ ? view_->planned() : std::vector<sim::Segment>();
    const sim::Controller& c = line_.sim->controller();
    return only_if_changed ? drawing_.write_if_changed(c, error, planned) : drawing_.write(c, error, planned);
}

}  // namespace host
