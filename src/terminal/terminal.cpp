#include "terminal/terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "pc/cp866.h"
#include "process/signals.h"
#include "process/timing.h"
#include "terminal/colour_pairs.h"
#include "terminal/terminal_check.h"
#include "terminal/terminal_colours.h"

namespace host {

namespace {

// What the terminal shows now, so that only changes are drawn.
struct Drawn {
    std::array<std::uint8_t, pc::video_bytes> cells{};
    bool valid = false;  // false: everything is drawn afresh
    bool cursor_shown = false;
    int cursor_row = -1;
    int cursor_col = -1;
    std::string status_row;
};

SCREEN* session = nullptr;
termios original_modes{};
// The modes the program runs in, set once at the open: a stop never saves
// the modes it finds, which may be the shell's by then.
termios program_modes{};
// The bytes that put the terminal back into the program's mode after a
// stop (alternate screen, keypad keys, hidden cursor), kept ready for the
// signal handler; the drawing is renewed at the next draw.
char enter_sequence[128] = {};
std::size_t enter_length = 0;
volatile std::sig_atomic_t taken_again = 0;
volatile std::sig_atomic_t given_back_for_stop = 0;  // the title too
// Whether the terminal is our controlling terminal, whose foreground the
// shell hands between its jobs.
bool job_controlled = false;
// Continued while another process group had the terminal (a stop from
// outside, after which the shell put the job in the background): nothing
// is drawn or read until the terminal is ours again.
volatile std::sig_atomic_t away = 0;
// How often a run in the background looks whether it has the terminal again.
constexpr int away_check_ms = 100;
ColourMode colour_mode = ColourMode::none;
Drawn drawn;
std::uint64_t resizes = 0;
// The bytes that take a terminal out of curses mode, kept ready for the
// crash path, where nothing may be allocated.
char leave_sequence[256] = {};
std::size_t leave_length = 0;
// The title carries the status while the terminal has no row for it. The
// title found is saved on the terminal's title stack (xterm's window
// operations 22 and 23) before the first change and put back at the end; a
// terminal without the stack is left with an empty title.
constexpr const char* save_title = "\033[22;2t";
constexpr const char* restore_title = "\033[23;2t";
bool title_taken = false;
std::string title_shown;

template <std::size_t N>
void append_to(char (&sequence)[N], std::size_t& length, const char* bytes) {
    const std::size_t n = std::strlen(bytes);
    if (length + n >= N) return;
    std::memcpy(sequence + length, bytes, n);
    length += n;
}

void append_bytes(const char* bytes) { append_to(leave_sequence, leave_length, bytes); }

const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
    return value;
}

void append_capability(const char* name) { append_bytes(capability(name)); }

// Whether our process group has the terminal. Async-signal-safe.
bool in_foreground() { return !job_controlled || ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

// Writes to the terminal even from the background, where a terminal set
// to `tostop` would stop the process (SIGTTOU, which a blocked signal
// does not raise). Async-signal-safe.
void write_anyway(const char* bytes, std::size_t length) {
    sigset_t ttou{}, before{};
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, bytes, length);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Straight to the terminal, after curses has flushed what it drew.
void write_out(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string title_given_back() { return title_sequence("") + restore_title; }

void show_title(const std::string& text) {
    if (!title_taken) {
        if (text.empty()) return;
        write_out(save_title);
        title_taken = true;
        append_bytes(title_given_back().c_str());
    }
    if (text == title_shown) return;
    write_out(title_sequence(text));
    title_shown = text;
}

void give_title_back() {
    if (!title_taken) return;
    write_out(title_given_back());
    title_taken = false;
    title_shown.clear();
}

// The screen as it was found, and the modes too while the terminal is
// ours: from the background, setting them would stop the process
// (SIGTTOU), and they are the shell's by then. Async-signal-safe.
void restore_after_crash() {
    if (!session) return;
    if (leave_length > 0) write_anyway(leave_sequence, leave_length);
    if (in_foreground()) ::tcsetattr(STDIN_FILENO, TCSANOW, &original_modes);
}

// Ctrl-Z: the terminal as it was found, while the shell has it.
void give_back_for_stop() {
    if (!session) return;
    restore_after_crash();
    given_back_for_stop = 1;
}

// The program's modes and keypad keys again; the screen is drawn afresh at
// the next draw. Async-signal-safe.
void take_terminal_again() {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &program_modes);
    if (enter_length > 0) write_anyway(enter_sequence, enter_length);
    away = 0;
    taken_again = 1;
}

// SIGCONT: the terminal is taken again at once, before any key is read, so
// that no key typed after `fg` is lost. A process continued in the
// background leaves the terminal alone until it has it again.
void take_again_after_stop() {
    if (!session) return;
    if (!in_foreground()) {
        away = 1;
        return;
    }
    take_terminal_again();
}

enum class Ownership { ours, away, lost };

// Whether the terminal is ours to draw on and read. After a continue in the
// background it is once the shell has brought the job to the foreground,
// and `fg` sends no signal to a job that runs: so it is looked at here.
// The terminal is lost when it has hung up.
Ownership ownership() {
    if (!away) return Ownership::ours;
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    if (foreground < 0) return Ownership::lost;
    if (foreground != ::getpgrp()) return Ownership::away;
    take_terminal_again();
    return Ownership::ours;
}

void set_up_colours() {
    colour_mode = ColourMode::none;
    if (has_colors() && start_color() != ERR) colour_mode = colour_mode_for(COLORS);
    reset_colour_pairs();
}

attr_t curses_attributes(const CellStyle& style) {
    return (style.bold ? A_BOLD : 0) | (style.blink ? A_BLINK : 0) | (style.reverse ? A_REVERSE : 0);
}

void draw_cell(int row, int col, std::uint8_t ch, std::uint8_t attribute) {
    const CellStyle style = cell_style(attribute, colour_mode);
    const wchar_t text[2] = {static_cast<wchar_t>(pc::cp866_glyph(ch)), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, curses_attributes(style), colour_pair(style.foreground, style.background), nullptr);
    mvadd_wch(row, col, &cell);  // ERR in the bottom-right corner, but drawn
}

// Draws the emulated cells that fit and differ from what is shown, except
// on `skip_row`, which the status row covers.
bool draw_cells(const pc::TextScreen& screen, int skip_row) {
    bool changed = false;
    const auto& cells = screen.video();
    for (int row = 0; row < pc::screen_rows && row < LINES; ++row) {
        if (row == skip_row) continue;
        for (int col = 0; col < pc::screen_cols && col < COLS; ++col) {
            const int at = row * pc::row_bytes + col * 2;
            if (drawn.valid && cells[at] == drawn.cells[at] && cells[at + 1] == drawn.cells[at + 1]) continue;
            draw_cell(row, col, cells[at], cells[at + 1]);
            drawn.cells[at] = cells[at];
            drawn.cells[at + 1] = cells[at + 1];
            changed = true;
        }
    }
    return changed;
}

void draw_status_row(const std::string& text, int row) {
    std::wstring wide(static_cast<std::size_t>(COLS), L' ');
    std::mbstowcs(wide.data(), text.c_str(), wide.size());
    for (wchar_t& c : wide)
        if (c == L'\0') c = L' ';
    attr_set(text.empty() ? A_NORMAL : A_REVERSE, 0, nullptr);
    mvaddnwstr(row, 0, wide.c_str(), COLS);
    attr_set(A_NORMAL, 0, nullptr);
}

bool place_cursor(const pc::TextScreen& screen, int covered_row) {
    const int row = screen.cursor_row() - 1;
    const int col = screen.cursor_col() - 1;
    const bool shown = screen.cursor_visible() && row < LINES && col < COLS && row != covered_row;
    const bool changed =
        shown != drawn.cursor_shown || (shown && (row != drawn.cursor_row || col != drawn.cursor_col));
    if (shown != drawn.cursor_shown) curs_set(shown ? 1 : 0);
    drawn.cursor_shown = shown;
    drawn.cursor_row = row;
    drawn.cursor_col = col;
    return changed;
}

// After SIGWINCH: take the new size and draw everything again.
void follow_resize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    clear();
    drawn.valid = false;
    drawn.status_row.clear();
    ++resizes;
}

// In the background the terminal is not read (that would stop the
// process, SIGTTIN): the wait is for a signal, or for the next look at
// whether the terminal is ours again.
KeyWait wait_away(int timeout_ms) {
    const int wait = timeout_ms < 0 || timeout_ms > away_check_ms ? away_check_ms : timeout_ms;
    pollfd wake{signal_wake_fd(), POLLIN, 0};
    if (::poll(&wake, wake.fd >= 0 ? 1 : 0, wait) > 0) drain_signal_wake();
    return KeyWait::woken;
}

}  // namespace

bool terminal_available(std::string& error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal (or use --headless)";
        return false;
    }
    return terminal_describes_screen(error);
}

bool terminal_open(std::string& error) {
    if (!terminal_available(error)) return false;
    ::tcgetattr(STDIN_FILENO, &original_modes);
    job_controlled = ::tcgetpgrp(STDIN_FILENO) >= 0;
    away = 0;
    install_stop_handlers(give_back_for_stop, take_again_after_stop);
    session = newterm(nullptr, stdout, stdin);
    if (!session) {
        error = "cannot drive this terminal (TERM=" + std::string(getenv("TERM") ? getenv("TERM") : "") + ")";
        return false;
    }
    set_term(session);
    cbreak();  // Ctrl-C still interrupts; the host catches it
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(escape_delay_ms);
    curs_set(0);
    set_up_colours();
    leave_length = 0;
    append_capability("sgr0");
    append_capability("cnorm");
    append_capability("rmkx");
    append_capability("rmcup");
    enter_length = 0;
    for (const char* name : {"smcup", "smkx", "civis"})
        append_to(enter_sequence, enter_length, capability(name));
    install_crash_handlers(restore_after_crash);
    // Ctrl-S would stop the terminal's output, and the run with it in the
    // middle of a draw, deaf even to SIGTERM: it is a key like any other.
    ::tcgetattr(STDIN_FILENO, &program_modes);
    program_modes.c_iflag &= ~IXON;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &program_modes);
    def_prog_mode();
    drawn = Drawn{};
    return true;
}

void terminal_close() {
    if (!session) return;
    if (ownership() == Ownership::ours) {
        curs_set(1);
        endwin();
        delscreen(session);
        session = nullptr;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &original_modes);
        std::fflush(stdout);
        give_title_back();
        return;
    }
    // Ending in the background, or with the terminal gone: the screen is
    // given back as found, but the modes are left to whoever has the
    // terminal (endwin would set them, and stop the process doing so).
    // Nothing stops the process on its way out: what it still writes
    // there (its messages) is written.
    std::signal(SIGTTOU, SIG_IGN);
    restore_after_crash();
    delscreen(session);
    session = nullptr;
    title_taken = false;
}

bool terminal_active() { return session != nullptr; }

ColourMode terminal_colour_mode() { return colour_mode; }

std::uint64_t terminal_resizes() { return resizes; }

void terminal_abandon() {
    session = nullptr;
    title_taken = false;
    leave_length = 0;
}

void terminal_draw(const pc::TextScreen& screen, const std::string& status, const std::string& alert) {
    if (!session || ownership() != Ownership::ours) return;
    if (taken_again) {
        taken_again = 0;
        // The cursor was hidden by the enter sequence: curses is told so.
        curs_set(1);
        curs_set(0);
        drawn.cursor_shown = false;
        follow_resize();
        // A Ctrl-Z put the title back as found: it is saved and set again.
        if (given_back_for_stop && title_taken) {
            write_out(save_title);
            title_shown.clear();
        }
        given_back_for_stop = 0;
    }
    if (take_resize()) follow_resize();
    const std::string text = status_row_text(LINES, COLS, status, alert);
    const bool own_row = LINES > pc::screen_rows;
    const int row = own_row ? pc::screen_rows : LINES - 1;
    const bool overlay = !own_row && !text.empty();
    const bool text_changed = !drawn.valid || text != drawn.status_row;
    // An overlay that comes, goes or changes leaves the row under it to be
    // drawn again.
    if (text_changed && !own_row) drawn.valid = false;
    bool changed = draw_cells(screen, overlay ? row : -1);
    if (text_changed && (own_row || overlay)) {
        draw_status_row(text, row);
        changed = true;
    }
    drawn.status_row = text;
    drawn.valid = true;
    changed |= place_cursor(screen, overlay ? row : -1);
    if (changed) {
        if (drawn.cursor_shown) move(drawn.cursor_row, drawn.cursor_col);
        refresh();
    }
    show_title(own_row ? std::string() : joined(status, alert));
}

KeyWait terminal_wait_keys(KeyBytes& keys, int timeout_ms) {
    if (!session) return KeyWait::hangup;
    switch (ownership()) {
        case Ownership::ours:
            break;
        case Ownership::away:
            return wait_away(timeout_ms);
        case Ownership::lost:
            return KeyWait::hangup;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
    const int n = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    if (n < 0) return errno == EINTR ? KeyWait::woken : KeyWait::hangup;
    if (fds[1].revents) drain_signal_wake();
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return KeyWait::hangup;
    if (!(fds[0].revents & POLLIN)) return KeyWait::woken;
    const std::size_t before = keys.size();
    wint_t code = 0;
    for (int got; (got = get_wch(&code)) != ERR;) {
        if (got == KEY_CODE_YES && code == KEY_RESIZE) continue;  // SIGWINCH is ours
        KeyBytes bytes = pc_key_bytes(got == KEY_CODE_YES, static_cast<std::uint32_t>(code));
        keys.insert(keys.end(), bytes.begin(), bytes.end());
    }
    return keys.size() > before ? KeyWait::keys : KeyWait::woken;
}

std::string joined(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty()) return first + second;
    return first + " | " + second;
}

// An alert shows wherever the status shows (row or title), and on the row
// that covers the screen's last line when there is no row to spare.
std::string status_row_text(int rows, int cols, const std::string& status, const std::string& alert) {
    std::string text;
    if (rows < pc::screen_rows || cols < pc::screen_cols)
        text = "terminal " + std::to_string(cols) + "x" + std::to_string(rows) +
               " is smaller than the 80x25 screen";
    return joined(text, rows > pc::screen_rows ? joined(status, alert) : alert);
}

std::string title_sequence(const std::string& text) {
    std::string sequence = "\033]2;";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        sequence += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return sequence + "\007";
}

}  // namespace host
