// Signals the host reacts to: the termination signals and window resizes
// are caught as flags (the host stops the plotter and gives the terminal
// back before it exits); crashes restore the terminal and go on dying.
#pragma once

namespace host {

// Catches SIGINT, SIGTERM, SIGHUP, SIGWINCH and SIGCONT, and ignores SIGPIPE.
void install_signal_handlers();

// Catches SIGTSTP (Ctrl-Z): runs `give_back`, stops the process as the
// default action would, and on SIGCONT (also after a SIGSTOP, which cannot
// be caught) runs `take_again` before anything else. Both must be
// async-signal-safe. Installed before curses starts, so that curses keeps
// out of it.
void install_stop_handlers(void (*give_back)(), void (*take_again)());

// How many times the process was continued after a stop.
unsigned continue_count();

// The termination signal that arrived first, or 0.
int pending_stop_signal();

// True once after each window resize.
bool take_resize();

// Readable whenever a caught signal arrived, so that a blocking wait (the
// keyboard's) can poll it beside its own descriptor and see the flags.
int signal_wake_fd();
void drain_signal_wake();

// On SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGQUIT, runs `restore`
// (which must be async-signal-safe) beside those given before, then lets
// the signal take its usual course.
void install_crash_handlers(void (*restore)());

}  // namespace host
