// What the terminal does when the process stops, continues or crashes,
// from the signal handlers: gives the terminal back as it was found, takes
// it again on a continue (or once the shell has given it back after a
// continue in the background). All of it is async-signal-safe and
// allocates nothing; what it needs is kept ready in a TerminalStops.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <cstring>

namespace host {

struct TerminalStops {
    // The terminal is ours (open, not abandoned): until then, nothing is done.
    volatile std::sig_atomic_t open = 0;
    // Whether the terminal is our controlling terminal, whose foreground the
    // shell hands between its jobs.
    bool job_controlled = false;
    termios original_modes{};
    // The modes the program runs in, set once at the open: a stop never
    // saves the modes it finds, which may be the shell's by then.
    termios program_modes{};
    // The bytes that put the terminal back into the program's mode after a
    // stop (alternate screen, keypad keys, hidden cursor); the drawing is
    // renewed at the next draw.
    char enter_sequence[128] = {};
    std::size_t enter_length = 0;
    // The bytes that take a terminal out of curses mode.
    char leave_sequence[256] = {};
    std::size_t leave_length = 0;
    // The terminal was taken again: everything is drawn afresh.
    volatile std::sig_atomic_t taken_again = 0;
    volatile std::sig_atomic_t given_back_for_stop = 0;  // the title too
    // Continued while another process group had the terminal (a stop from
    // outside, after which the shell put the job in the background): nothing
    // is drawn or read until the terminal is ours again.
    volatile std::sig_atomic_t away = 0;
    // How many times keys typed while the process was stopped (into a
    // blank or frozen screen) were dropped when it took the terminal again.
    volatile std::sig_atomic_t dropped_keys = 0;
};

// Adds `bytes` to a sequence kept ready, if there is room.
template <std::size_t N>
void append_to(char (&sequence)[N], std::size_t& length, const char* bytes) {
    const std::size_t n = std::strlen(bytes);
    if (length + n >= N) return;
    std::memcpy(sequence + length, bytes, n);
    length += n;
}

// The handlers, each given its TerminalStops as `context`. The screen as it
// was found (and the modes, while the terminal is ours); on Ctrl-Z the same;
// on SIGCONT the terminal taken again at once, before any key is read, so
// that no key typed after `fg` is lost.
void restore_after_crash(void* context);
void give_back_for_stop(void* context);
void take_again_after_stop(void* context);

enum class Ownership { ours, away, lost };

// Whether the terminal is ours to draw on and read. After a continue in the
// background it is once the shell has brought the job to the foreground,
// and `fg` sends no signal to a job that runs: so it is looked at here.
// The terminal is lost when it has hung up.
Ownership ownership(TerminalStops& stops);

}  // namespace host
