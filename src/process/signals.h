// Signals the host reacts to: the termination signals and window resizes
// are caught as flags (the host stops the plotter and gives the terminal
// back before it exits); crashes restore the terminal and go on dying.
#pragma once

namespace host {

// Catches SIGINT, SIGTERM, SIGHUP, SIGWINCH and SIGCONT, and ignores SIGPIPE.
void install_signal_handlers();

// Catches SIGTSTP (Ctrl-Z): runs `give_back(context)`, stops the process as
// the default action would, and on SIGCONT (also after a SIGSTOP, which
// cannot be caught) runs `take_again(context)` before anything else. Both
// must be async-signal-safe. Installed before curses starts, so that curses
// keeps out of it. Null functions take the handlers' work away again.
void install_stop_handlers(void (*give_back)(void*), void (*take_again)(void*), void* context);

// How many times the process was continued after a stop.
unsigned continue_count();
// How many stops (Ctrl-Z) did not stop the process, since nothing would
// have continued it (no job control on its terminal).
unsigned refused_stop_count();

// The termination signal that arrived first, or 0.
int pending_stop_signal();

// True once after each window resize.
bool take_resize();

// Readable whenever a caught signal arrived, so that a blocking wait (the
// keyboard's) can poll it beside its own descriptor and see the flags.
int signal_wake_fd();
void drain_signal_wake();

// On SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGQUIT, runs
// `restore(context)` (which must be async-signal-safe) beside those given
// before, then lets the signal take its usual course.
void install_crash_handlers(void (*restore)(void*), void* context);
// The restore is not run any more: what it gives back is gone.
void forget_crash_restore(void (*restore)(void*), void* context);

// The process's signals as a run asks about them, so that a test can hand
// in signals of its own making.
class ProcessSignals {
public:
    virtual ~ProcessSignals() = default;
    // The termination signal that arrived first, or 0.
    virtual int pending_stop() = 0;
    // How many times the process was continued after a stop.
    virtual unsigned continues() = 0;
    // How many stops were refused for want of job control.
    virtual unsigned refused_stops() { return 0; }
    // Readable whenever a signal arrived (-1 when there is nothing to watch);
    // drain_wake() empties it.
    virtual int wake_fd() = 0;
    virtual void drain_wake() = 0;
};

// The signals the handlers above catch.
class CaughtSignals final : public ProcessSignals {
public:
    int pending_stop() override { return pending_stop_signal(); }
    unsigned continues() override { return continue_count(); }
    unsigned refused_stops() override { return refused_stop_count(); }
    int wake_fd() override { return signal_wake_fd(); }
    void drain_wake() override { drain_signal_wake(); }
};

}  // namespace host
