// The plotter program on a Linux host: reads the host's options, binds the
// emulated PC to the terminal (or memory), the serial device (or the
// simulated plotter) and the clock, runs the program, and gives it all back.
#include <langinfo.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/plot_job.h"
#include "console/main_program.h"
#include "host/dry_run.h"
#include "host/host_keyboard.h"
#include "host/link_status.h"
#include "host/options.h"
#include "host/real_clock.h"
#include "host/screen_dump.h"
#include "host/serial_device.h"
#include "host/serial_ports.h"
#include "host/signals.h"
#include "host/sim_line.h"
#include "host/status_throttle.h"
#include "host/stop_frame.h"
#include "host/terminal.h"
#include "host/trace_file.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/virtual_clock.h"
#include "sim/svg.h"

namespace {

using host::exit_failure;
using host::exit_keys_ran_out;
using host::exit_signal_base;
using host::exit_success;
using host::exit_usage;

// What the run holds; the machine's hooks reach it from here.
struct Run {
    host::Options options;
    std::unique_ptr<pc::Clock> clock;
    std::unique_ptr<host::HostLine> line;
    host::SimLine* sim = nullptr;
    sim::Settings sim_settings;  // the simulated plotter's, and the dry run's
    std::ofstream trace_out;
    std::unique_ptr<host::TraceFile> trace;
    std::unique_ptr<host::LinkStatus> status;
    std::ofstream screen_out;
    std::string alert;  // shown to the operator until the end
    std::uint32_t drawn_tick = UINT32_MAX;
    std::uint64_t svg_frames = 0;  // frames the drawing last written had seen
    host::StatusThrottle status_shown;
};

Run run;

int usage_error(const std::string& message) {
    std::cerr << "plotter: " << message << '\n';
    return exit_usage;
}

std::uint32_t now_tick() { return pc::ticks_at(run.clock->now_us()); }

// Once per message: on stderr when headless, on the host line otherwise.
void tell_operator(const std::string& message) {
    if (message == run.alert) return;
    run.alert = message;
    if (run.options.headless) std::cerr << "plotter: " << message << '\n';
}

std::uint64_t real_time_us() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The job's frames so far, out of the dry run's total once it is known,
// with the time left that follows from it.
std::optional<host::JobProgress> job_progress() {
    const host::LinkCounts& c = run.status->counts();
    if (!c.job_running) return std::nullopt;
    host::JobProgress progress;
    progress.frames = c.frames - c.job_first_frame;
    if (host::poll_dry_run() != host::DryRunState::done) return progress;
    const host::JobEstimate& estimate = host::dry_run_estimate();
    host::JobPace pace;
    pace.frames = progress.frames;
    pace.last_frame_tick = progress.frames == 0 ? 0 : c.last_frame_tick - c.job_start_tick;
    pace.now_tick = now_tick() - c.job_start_tick;
    progress.total = estimate.frames;
    progress.ticks_left = host::time_left_ticks(estimate, pace);
    return progress;
}

// `about_to_wait`: nothing may be drawn for a while, so the newest status
// shows now rather than when its turn comes.
void draw_terminal(bool about_to_wait) {
    if (!host::terminal_active()) return;
    const std::string status =
        host::status_text(run.line->name(), run.status->counts(), run.line->gone(), job_progress());
    host::terminal_draw(pc::machine().screen,
                        host::throttled_status(run.status_shown, status, real_time_us(), about_to_wait),
                        run.alert);
}

// Every frame the controller takes may change the drawing or its legend.
std::uint64_t frames_seen(const sim::Controller& c) { return c.stats().frames + c.stats().bad_frames; }

bool write_drawing(std::string& error) {
    const sim::Controller& c = run.sim->controller();
    run.svg_frames = frames_seen(c);
    return sim::write_svg(c.drawing(), c.stats(), run.options.svg, &error);
}

// After every command: the program is about to wait for a key.
void write_drawing_if_changed() {
    if (!run.sim || frames_seen(run.sim->controller()) == run.svg_frames) return;
    std::string error;
    if (!write_drawing(error)) tell_operator(error);
}

void close_line() { run.line->close(); }

// Stops the plotter and ends the run with exit code 128 + sig.
[[noreturn]] void stop_for_signal(int sig) {
    if (run.trace) run.trace->note(now_tick(), "stopped by signal " + std::to_string(sig));
    host::send_stop_frame(*run.line, *run.clock, run.status.get());
    close_line();
    throw pc::Halt{exit_signal_base + sig};
}

// A frame half sent is let finish first, so that the stop frame does not
// land inside it (unless nothing can be sent any more).
void check_signals() {
    const int sig = host::pending_stop_signal();
    if (sig == 0 || (run.status->mid_frame() && !run.line->gone())) return;
    stop_for_signal(sig);
}

void on_idle() {
    check_signals();
    const std::uint32_t tick = now_tick();
    if (tick == run.drawn_tick) return;
    run.drawn_tick = tick;
    draw_terminal(false);
}

void before_key_read() {
    check_signals();
    draw_terminal(true);
    write_drawing_if_changed();
    if (run.trace) run.trace->flush();
}

void wait_for_keys(host::KeyBytes& keys) {
    if (run.options.headless) {
        close_line();
        throw pc::Halt{exit_keys_ran_out};
    }
    for (;;) {
        switch (host::terminal_wait_keys(keys)) {
            case host::KeyWait::keys:
                return;
            case host::KeyWait::hangup:
                stop_for_signal(SIGHUP);
            case host::KeyWait::woken:
                break;
        }
        check_signals();
        draw_terminal(true);
    }
}

// While the job runs, a dry run of it (only worth its CPU when a terminal
// shows the result) tells the job's total and time.
void on_job(std::uint32_t, bool running) {
    if (!running) {
        host::stop_dry_run();
        return;
    }
    if (run.sim) run.sim->begin_job();
    if (host::terminal_active()) host::start_dry_run(pc::machine(), run.sim_settings);
}

std::string open_outputs() {
    const host::Options& o = run.options;
    if (!o.trace.empty()) {
        run.trace_out.open(o.trace, std::ios::out | std::ios::trunc);
        if (!run.trace_out) return "cannot write trace file " + o.trace + ": " + std::strerror(errno);
        run.trace = std::make_unique<host::TraceFile>(run.trace_out);
    }
    run.status = std::make_unique<host::LinkStatus>(run.trace.get());
    run.status->on_job = on_job;
    if (!o.screen.empty()) {
        run.screen_out.open(o.screen, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!run.screen_out) return "cannot write screen file " + o.screen + ": " + std::strerror(errno);
    }
    return {};
}

std::string open_line() {
    const host::Options& o = run.options;
    if (o.simulate) {
        if (o.fast)
            run.clock = std::make_unique<pc::VirtualClock>();
        else
            run.clock = std::make_unique<host::RealClock>();
        run.sim_settings.step_rate = o.step_rate;
        run.sim_settings.keep = sim::Keep::strokes;  // kept only for the picture
        auto line = std::make_unique<host::SimLine>(*run.clock, run.sim_settings);
        run.sim = line.get();
        run.line = std::move(line);
        std::string error;
        // Written now, so that a path that cannot be written shows at once.
        if (!write_drawing(error)) return error;
        return {};
    }
    run.clock = std::make_unique<host::RealClock>();
    std::string error;
    auto device = host::SerialDevice::open(o.serial, error);
    if (!device) return error;
    device->on_gone = [] {
        if (run.trace) run.trace->note(now_tick(), "serial device gone");
        tell_operator("serial device " + run.options.serial + " went away; nothing reaches the plotter now");
    };
    run.line = std::move(device);
    return {};
}

void set_up_drives(pc::DosDrives& drives) {
    const std::filesystem::path here = std::filesystem::current_path();
    drives.map_drive('D', here);
    drives.set_current(here);
    for (const host::DriveMapping& d : run.options.drives)
        drives.map_drive(d.letter, std::filesystem::absolute(d.folder));
    if (!run.options.board.empty())
        drives.redirect(board::board_file, std::filesystem::absolute(run.options.board));
}

// What the program may take from the heap. The largest boards need a few
// megabytes; a board file that is one endless line (a device, say) ends
// with the board job's "no memory" message instead of exhausting the host.
constexpr std::size_t heap_limit_bytes = std::size_t{256} << 20;

void set_up_machine(pc::Machine& m, host::HostKeyboard& keyboard) {
    m.heap.set_limit(heap_limit_bytes);
    m.clock = run.clock.get();
    m.uart.attach(run.line.get());
    m.observer = run.status.get();
    m.keyboard = &keyboard;
    m.on_idle = on_idle;
    set_up_drives(m.drives);
}

// Runs the program; a failure of our own still stops the plotter. A dry
// run's child has no business with the plotter or the terminal: whatever
// ends its job early ends it.
int run_program() {
    try {
        return console::main_program();
    } catch (const pc::Halt& halt) {
        if (host::in_dry_run()) host::abandon_dry_run();
        return halt.exit_code;
    } catch (const std::exception& e) {
        if (host::in_dry_run()) host::abandon_dry_run();
        host::send_stop_frame(*run.line, *run.clock, run.status.get());
        run.alert = std::string("stopped after an internal error: ") + e.what();
        return exit_failure;
    }
}

std::string statistics_line() {
    const sim::Stats& s = run.sim->controller().stats();
    const std::uint64_t us = run.clock->now_us();
    char text[320];
    std::snprintf(
        text, sizeof text,
        "simulated run: %llu frames (%llu bad), %llu time-outs, drawn %llu steps, travel %llu steps, "
        "%.1f s (%u ticks)",
        static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(s.bad_frames),
        static_cast<unsigned long long>(run.status->counts().timeouts),
        static_cast<unsigned long long>(s.drawn_length), static_cast<unsigned long long>(s.travel_length),
        static_cast<double>(us) / 1e6, pc::ticks_at(us));
    return text;
}

// Whatever way the run ended: the files, the line, the terminal, the summary.
void finish(const pc::Machine& m) {
    host::stop_dry_run();
    if (run.screen_out.is_open()) run.screen_out << host::screen_dump(m.screen) << std::flush;
    std::string svg_error;
    // Unless the last command left it as it is, the drawing is written once more.
    if (run.sim && frames_seen(run.sim->controller()) != run.svg_frames && !write_drawing(svg_error))
        run.alert = svg_error;
    if (run.trace) run.trace->finish();
    close_line();
    host::terminal_close();
    if (!run.options.headless && !run.alert.empty()) std::cerr << "plotter: " << run.alert << '\n';
    if (run.sim) std::cerr << "plotter: " << statistics_line() << '\n';
}

int run_plotter() {
    if (std::string error; !run.options.headless && !host::terminal_available(error))
        return usage_error(error);
    if (std::string error = open_outputs(); !error.empty()) return usage_error(error);
    if (std::string error = open_line(); !error.empty()) return usage_error(error);
    host::HostKeyboard keyboard(run.options.keys, before_key_read, wait_for_keys);
    pc::Machine machine;
    set_up_machine(machine, keyboard);
    pc::MachineScope scope(machine);
    if (!run.options.headless) {
        std::string error;
        if (!host::terminal_open(error)) {
            close_line();
            return usage_error(error);
        }
    }
    const int code = run_program();
    finish(machine);
    return code;
}

int list_ports() {
    const std::vector<host::SerialPort> ports = host::list_serial_ports(host::DeviceTree{});
    if (ports.empty()) std::cerr << "plotter: no serial ports found\n";
    for (const host::SerialPort& port : ports) std::cout << host::port_line(port) << '\n';
    return exit_success;
}

// The terminal shows cells as Unicode through the locale. A bare C locale
// usually means one was never set, not that the terminal is ASCII-only (in
// which nothing of the Russian screen could show), so take UTF-8 then.
void choose_locale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int main(int argc, char** argv) {
    choose_locale();
    const host::ParsedOptions parsed = host::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return usage_error(parsed.error);
    if (parsed.options.help) {
        host::print_help(std::cout);
        return exit_success;
    }
    if (parsed.options.version) {
        host::print_version(std::cout);
        return exit_success;
    }
    if (parsed.options.list_ports) return list_ports();
    run.options = parsed.options;
    host::install_signal_handlers();
    return run_plotter();
}
