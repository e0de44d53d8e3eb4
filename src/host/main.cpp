// The plotter program on a Linux host: reads the host's options (the
// settings file's, then the command line's) and runs the program once on
// this host (see session/session.h); the exit status is the run's.
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dryrun/dry_run.h"
#include "journal/job_history.h"
#include "line/serial_ports.h"
#include "loop/event_loop.h"
#include "process/signals.h"
#include "session/parts/paged_terminal.h"
#include "session/session.h"
#include "settings/options.h"
#include "settings/settings_file.h"
#include "terminal/terminal.h"

namespace {

// What `print` puts on standard output must reach it (a full disk, a
// closed pipe): the exit status tells. errno is cleared before the
// printing, not after it: a text longer than the stream's buffer meets the
// failing write while it is printed, not at the flush.
int print_out(const std::function<void(std::ostream&)>& print) {
    errno = 0;
    print(std::cout);
    std::cout.flush();
    if (std::cout) return host::exit_success;
    std::cerr << "plotter: cannot write the standard output: "
              << (errno != 0 ? std::strerror(errno) : "write error") << '\n';
    return host::exit_output_failed;
}

int list_ports() {
    const std::vector<host::SerialPort> ports = host::list_serial_ports(host::DeviceTree{});
    if (ports.empty()) std::cerr << "plotter: no serial ports found\n";
    return print_out([&](std::ostream& out) {
        for (const host::SerialPort& port : ports) out << host::port_line(port) << '\n';
    });
}

// The job history, as the runs on this machine kept it.
int print_history() {
    const std::string path = host::default_history_path(std::getenv);
    if (path.empty()) {
        std::cerr << "plotter: no state folder (neither XDG_STATE_HOME nor HOME is set): no job history\n";
        return host::exit_usage;
    }
    std::string error;
    bool missing = false;
    bool read = true;
    const int status =
        print_out([&](std::ostream& out) { read = host::print_history(path, out, error, missing); });
    if (missing) std::cerr << "plotter: no job history yet (" << path << ")\n";
    if (!read) {
        std::cerr << "plotter: cannot read the job history " << path << ": " << error << '\n';
        return host::exit_usage;
    }
    return status;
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
    const std::string settings =
        host::usual_settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    const host::ParsedOptions parsed =
        host::read_options(std::vector<std::string>(argv + 1, argv + argc), settings);
    if (!parsed.error.empty()) return host::usage_error(std::cerr, parsed.error);
    if (parsed.options.help) return print_out([&](std::ostream& out) { host::print_help(out, settings); });
    if (parsed.options.version) return print_out(host::print_version);
    if (parsed.options.list_ports) return list_ports();
    if (parsed.options.history) return print_history();
    host::install_signal_handlers();
    host::CaughtSignals signals;
    loop::EventLoop loop;
    loop.watch_signals(signals.wake_fd(), [&signals] { signals.drain_wake(); });
    host::NcursesTerminal terminal(loop);
    host::MonotonicTime time;
    host::ForkedDryRun dry_run(&terminal);
    // With --web the session reads its keys from the terminal and the pages joined.
    const host::Options& options = parsed.options;
    std::optional<host::WebFace> web;
    std::optional<host::PagedTerminal> paged;
    if (!options.web.empty() || !options.web_view_only.empty()) {
        web.emplace(options, loop, time);
        paged.emplace(terminal, *web);
    }
    host::OperatorTerminal& keys_from = paged ? static_cast<host::OperatorTerminal&>(*paged) : terminal;
    host::SessionWorld world{keys_from, signals, time, loop, std::cerr, &dry_run};
    world.web = web ? &*web : nullptr;
    host::Session session(options, world);
    return session.run();
}
