#include "process/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace host {

namespace {

volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continues = 0;
// What the terminal does around a stop: both async-signal-safe.
void (*give_terminal_back)() = nullptr;
void (*take_terminal_again)() = nullptr;
int wake_pipe[2] = {-1, -1};

// What to give back on a crash: the terminal, the serial line.
constexpr int max_crash_restores = 4;
void (*crash_restores[max_crash_restores])() = {};
volatile std::sig_atomic_t crash_restore_count = 0;
bool crash_handlers_installed = false;
// SIGQUIT (Ctrl-\ at the terminal) is no crash, but its default action
// ends the program as one does: the terminal is given back first all the same.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
struct sigaction previous_crash_action[sizeof crash_signals / sizeof crash_signals[0]];

void wake() {
    if (wake_pipe[1] < 0) return;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);  // a full pipe already wakes
}

void on_stop_signal(int sig) {
    if (stop_signal == 0) stop_signal = sig;
    wake();
}

void on_resize(int) {
    resized = 1;
    wake();
}

void catch_signal(int sig, void (*handler)(int));

// Ctrl-Z: the terminal is given back before the process stops itself with
// the default action, as the shell expects; it is taken again on SIGCONT.
void on_terminal_stop(int sig) {
    const int saved_errno = errno;
    if (give_terminal_back) give_terminal_back();
    std::signal(sig, SIG_DFL);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stops here until SIGCONT
    catch_signal(sig, on_terminal_stop);
    errno = saved_errno;
}

// Every continue after a stop, whether the stop could be caught or not.
void on_continue(int) {
    const int saved_errno = errno;
    continues = continues + 1;
    if (take_terminal_again) take_terminal_again();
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
    for (int i = 0; i < crash_restore_count; ++i) crash_restores[i]();
    for (std::size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; ++i)
        if (crash_signals[i] == sig) sigaction(sig, &previous_crash_action[i], nullptr);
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

void install_stop_handlers(void (*give_back)(), void (*take_again)()) {
    give_terminal_back = give_back;
    take_terminal_again = take_again;
    // A shell without job control has Ctrl-Z ignored: so it stays.
    if (!ignored(SIGTSTP)) catch_signal(SIGTSTP, on_terminal_stop);
}

unsigned continue_count() { return static_cast<unsigned>(continues); }

int pending_stop_signal() { return stop_signal; }

bool take_resize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

int signal_wake_fd() { return wake_pipe[0]; }

void drain_signal_wake() {
    char buffer[64];
    while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

void install_crash_handlers(void (*restore)()) {
    bool known = false;
    for (int i = 0; i < crash_restore_count; ++i) known = known || crash_restores[i] == restore;
    if (!known && crash_restore_count < max_crash_restores) {
        crash_restores[crash_restore_count] = restore;
        crash_restore_count = crash_restore_count + 1;  // the entry is in place before it counts
    }
    // Once only: a second time would chain the handler to itself.
    if (crash_handlers_installed) return;
    crash_handlers_installed = true;
    for (std::size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; ++i) {
        // An ignored SIGQUIT must not take the terminal away from a program
        // that goes on running.
        if (ignored(crash_signals[i])) continue;
        struct sigaction action {};
        action.sa_sigaction = on_crash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESETHAND;
        sigaction(crash_signals[i], &action, &previous_crash_action[i]);
    }
}

}  // namespace host
