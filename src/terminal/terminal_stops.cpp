#include "terminal/terminal_stops.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace host {

namespace {

// Whether our process group has the terminal.
bool in_foreground(const TerminalStops& s) {
    return !s.job_controlled || ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

// Writes to the terminal even from the background, where a terminal set
// to `tostop` would stop the process (SIGTTOU, which a blocked signal
// does not raise).
void write_anyway(const char* bytes, std::size_t length) {
    sigset_t ttou{}, before{};
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, bytes, length);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The program's modes and keypad keys again; the screen is drawn afresh at
// the next draw. What was typed while the process was stopped was typed
// into a screen that did not answer, so no key of it may run a command.
void take_terminal_again(TerminalStops& s) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &s.program_modes);
    int typed = 0;
    if (::ioctl(STDIN_FILENO, FIONREAD, &typed) == 0 && typed > 0) s.dropped_keys = s.dropped_keys + 1;
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    if (s.enter_length > 0) write_anyway(s.enter_sequence, s.enter_length);
    s.away = 0;
    s.taken_again = 1;
}

}  // namespace

// From the background, setting the modes would stop the process (SIGTTOU),
// and they are the shell's by then.
void restore_after_crash(void* context) {
    const TerminalStops& s = *static_cast<const TerminalStops*>(context);
    if (!s.open) return;
    if (s.leave_length > 0) write_anyway(s.leave_sequence, s.leave_length);
    if (in_foreground(s)) ::tcsetattr(STDIN_FILENO, TCSANOW, &s.original_modes);
}

// Ctrl-Z: the terminal as it was found, while the shell has it.
void give_back_for_stop(void* context) {
    TerminalStops& s = *static_cast<TerminalStops*>(context);
    if (!s.open) return;
    restore_after_crash(context);
    s.given_back_for_stop = 1;
}

// A process continued in the background leaves the terminal alone until
// it has it again.
void take_again_after_stop(void* context) {
    TerminalStops& s = *static_cast<TerminalStops*>(context);
    if (!s.open) return;
    if (!in_foreground(s)) {
        s.away = 1;
        return;
    }
    take_terminal_again(s);
}

Ownership ownership(TerminalStops& s) {
    if (!s.away) return Ownership::ours;
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    if (foreground < 0) return Ownership::lost;
    if (foreground != ::getpgrp()) return Ownership::away;
    take_terminal_again(s);
    return Ownership::ours;
}

}  // namespace host
