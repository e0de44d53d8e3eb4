#include "process/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace host {

namespace {

// What a handler reaches is kept here, at file scope, since a handler has
// nothing else to reach it by; everything else of the host's lives in objects.

// What the termination, resize and continue handlers set.
struct Caught {
    volatile std::sig_atomic_t stop_signal = 0;
    volatile std::sig_atomic_t resized = 0;
    volatile std::sig_atomic_t continues = 0;
    volatile std::sig_atomic_t refused_stops = 0;
};
Caught caught;

// Every caught signal writes a byte here, so that a blocking wait wakes.
int wake_pipe[2] = {-1, -1};

// What the terminal does around a stop: both async-signal-safe.
struct TerminalStop {
    void (*give_back)(void*) = nullptr;
    void (*take_again)(void*) = nullptr;
    void* context = nullptr;
};
TerminalStop terminal_stop;

// SIGQUIT (Ctrl-\ at the terminal) is no crash, but its default action
// ends the program as one does: the terminal is given back first all the same.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr std::size_t crash_signal_count = sizeof crash_signals / sizeof crash_signals[0];

// What to give back on a crash (the terminal, the serial line), and the
// actions the crash handler hands the signal on to.
struct CrashRestores {
    struct Entry {
        void (*restore)(void*) = nullptr;
        void* context = nullptr;
    };
    static constexpr int most = 4;
    Entry entries[most] = {};
    volatile std::sig_atomic_t count = 0;
    bool installed = false;
    struct sigaction previous[crash_signal_count] = {};
};
CrashRestores crash;

void wake() {
    if (wake_pipe[1] < 0) return;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);  // a full pipe already wakes
}

void on_stop_signal(int sig) {
    if (caught.stop_signal == 0) caught.stop_signal = sig;
    wake();
}

void on_resize(int) {
    caught.resized = 1;
    wake();
}

void catch_signal(int sig, void (*handler)(int));

// Whether a stop surely would not stop this process: the kernel drops the
// stop of a process group that no shell of its session looks after (an
// orphaned group), as for a program started as a terminal's own command,
// by a launcher or by exec, whose parent is outside its session. Other
// cases are found out by trying (below).
bool a_stop_cannot_hold() {
    const pid_t parent_session = ::getsid(::getppid());
    return ::getpgrp() == ::getpid() && parent_session >= 0 && parent_session != ::getsid(0);
}

// Ctrl-Z: the terminal is given back before the process stops itself with
// the default action, as the shell expects; it is taken again on SIGCONT.
// Where nothing would continue the process, nothing stops: the screen
// stays and the refusal is counted for the run to tell.
void on_terminal_stop(int sig) {
    const int saved_errno = errno;
    if (a_stop_cannot_hold()) {
        caught.refused_stops = caught.refused_stops + 1;
        wake();
        errno = saved_errno;
        return;
    }
    const std::sig_atomic_t continues_before = caught.continues;
    if (terminal_stop.give_back) terminal_stop.give_back(terminal_stop.context);
    std::signal(sig, SIG_DFL);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stops here until SIGCONT
    catch_signal(sig, on_terminal_stop);
    // The kernel dropped the stop after all: no continue came, so the
    // terminal is taken again here (keys typed meanwhile dropped).
    if (caught.continues == continues_before) {
        caught.refused_stops = caught.refused_stops + 1;
        if (terminal_stop.take_again) terminal_stop.take_again(terminal_stop.context);
        wake();
    }
    errno = saved_errno;
}

// Every continue after a stop, whether the stop could be caught or not.
void on_continue(int) {
    const int saved_errno = errno;
    caught.continues = caught.continues + 1;
    if (terminal_stop.take_again) terminal_stop.take_again(terminal_stop.context);
    wake();
    errno = saved_errno;
}

void catch_signal(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns with EINTR
    sigaction(sig, &action, nullptr);
}

// Puts the terminal back, then hands the signal to whoever handled it before
// (the sanitizers' reporter, or the default action).
void on_crash(int sig, siginfo_t* info, void*) {
    for (int i = 0; i < crash.count; ++i)
        if (const CrashRestores::Entry entry = crash.entries[i]; entry.restore) entry.restore(entry.context);
    for (std::size_t i = 0; i < crash_signal_count; ++i)
        if (crash_signals[i] == sig) sigaction(sig, &crash.previous[i], nullptr);
    // A fault from an instruction repeats when the handler returns; a signal
    // sent by someone, by abort or by the terminal has to be raised again.
    if (info->si_code <= 0 || sig == SIGABRT || sig == SIGQUIT) raise(sig);
}

void open_wake_pipe() {
    if (wake_pipe[0] >= 0) return;
    if (::pipe(wake_pipe) != 0) return;
    for (int fd : wake_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

// A termination signal that the shell has set to be ignored stays ignored:
// nohup keeps a job running past the terminal's hang-up that way, and a
// shell its background jobs out of reach of Ctrl-C.
bool ignored(int sig) {
    struct sigaction current {};
    return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void install_signal_handlers() {
    open_wake_pipe();
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        if (!ignored(sig)) catch_signal(sig, on_stop_signal);
    catch_signal(SIGWINCH, on_resize);
    catch_signal(SIGCONT, on_continue);
    std::signal(SIGPIPE, SIG_IGN);
}

void install_stop_handlers(void (*give_back)(void*), void (*take_again)(void*), void* context) {
    // Taken away first, so that a handler never runs with a context of
    // another's.
    terminal_stop.give_back = nullptr;
    terminal_stop.take_again = nullptr;
    terminal_stop.context = context;
    terminal_stop.give_back = give_back;
    terminal_stop.take_again = take_again;
    if (!give_back && !take_again) return;
    // A shell without job control has Ctrl-Z ignored: so it stays.
    if (!ignored(SIGTSTP)) catch_signal(SIGTSTP, on_terminal_stop);
}

unsigned continue_count() { return static_cast<unsigned>(caught.continues); }

unsigned refused_stop_count() { return static_cast<unsigned>(caught.refused_stops); }

int pending_stop_signal() { return caught.stop_signal; }

bool take_resize() {
    if (!caught.resized) return false;
    caught.resized = 0;
    return true;
}

int signal_wake_fd() { return wake_pipe[0]; }

void drain_signal_wake() {
    char buffer[64];
    while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

void install_crash_handlers(void (*restore)(void*), void* context) {
    int free_slot = -1;
    bool known = false;
    for (int i = 0; i < crash.count; ++i) {
        const CrashRestores::Entry& entry = crash.entries[i];
        known = known || (entry.restore == restore && entry.context == context);
        if (!entry.restore && free_slot < 0) free_slot = i;
    }
    if (!known && free_slot >= 0) {
        // The context is in place before the restore that uses it.
        crash.entries[free_slot].context = context;
        crash.entries[free_slot].restore = restore;
    } else if (!known && crash.count < CrashRestores::most) {
        crash.entries[crash.count] = {restore, context};
        crash.count = crash.count + 1;  // the entry is in place before it counts
    }
    // Once only: a second time would chain the handler to itself.
    if (crash.installed) return;
    crash.installed = true;
    for (std::size_t i = 0; i < crash_signal_count; ++i) {
        // An ignored SIGQUIT must not take the terminal away from a program
        // that goes on running.
        if (ignored(crash_signals[i])) continue;
        struct sigaction action {};
        action.sa_sigaction = on_crash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESETHAND;
        sigaction(crash_signals[i], &action, &crash.previous[i]);
    }
}

void forget_crash_restore(void (*restore)(void*), void* context) {
    for (int i = 0; i < crash.count; ++i)
        if (crash.entries[i].restore == restore && crash.entries[i].context == context)
            crash.entries[i].restore = nullptr;  // the slot stays, and is not run
}

}  // namespace host
