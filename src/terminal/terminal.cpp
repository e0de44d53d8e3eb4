#include "terminal/terminal.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/write_all.h"
#include "pc/cp866.h"
#include "process/monotonic_time.h"
#include "process/signals.h"
#include "process/timing.h"
#include "terminal/colour_pairs.h"
#include "terminal/terminal_check.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_stops.h"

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

}  // namespace

struct NcursesTerminal::State {
    explicit State(loop::EventLoop& loop) : loop(loop) {}
    loop::EventLoop& loop;  // where every wait for keys blocks
    SCREEN* session = nullptr;
    // What the signal handlers reach (terminal_stops.h).
    TerminalStops stops;
    ColourMode colour_mode = ColourMode::none;
    ColourPairs pairs;
    Drawn drawn;
    std::uint64_t resizes = 0;
    // The title carries the status while the terminal has no row for it.
    bool title_taken = false;
    std::string title_shown;
    bool has_title = true;  // false on the Linux console, which has none
};

namespace {

using State = NcursesTerminal::State;

// The title found is saved on the terminal's title stack (xterm's window
// operations 22 and 23) before the first change and put back at the end; a
// terminal without the stack is left with an empty title.
constexpr char save_title[] = "\033[22;2t";
constexpr char restore_title[] = "\033[23;2t";

void append_leave_bytes(TerminalStops& s, const char* bytes) {
    append_to(s.leave_sequence, s.leave_length, bytes);
}

const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
    return value;
}

// Straight to the terminal, after curses has flushed what it drew.
void write_out(const std::string& bytes) { base::write_all(STDOUT_FILENO, bytes); }

std::string title_given_back() { return title_sequence("") + restore_title; }

void show_title(State& t, const std::string& text) {
    if (!t.title_taken) {
        if (text.empty()) return;
        write_out(save_title);
        t.title_taken = true;
        append_leave_bytes(t.stops, title_given_back().c_str());
    }
    if (text == t.title_shown) return;
    write_out(title_sequence(text));
    t.title_shown = text;
}

void give_title_back(State& t) {
    if (!t.title_taken) return;
    write_out(title_given_back());
    t.title_taken = false;
    t.title_shown.clear();
}

void set_up_colours(State& t) {
    t.colour_mode = ColourMode::none;
    if (has_colors() && start_color() != ERR) t.colour_mode = colour_mode_for(COLORS);
    t.pairs.reset();
}

attr_t curses_attributes(const CellStyle& style) {
    return (style.bold ? A_BOLD : 0) | (style.blink ? A_BLINK : 0) | (style.reverse ? A_REVERSE : 0);
}

void draw_cell(State& t, int row, int col, std::uint8_t ch, std::uint8_t attribute) {
    const CellStyle style = cell_style(attribute, t.colour_mode);
    const wchar_t text[2] = {static_cast<wchar_t>(pc::cp866_glyph(ch)), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, curses_attributes(style), t.pairs.pair(style.foreground, style.background),
             nullptr);
    mvadd_wch(row, col, &cell);  // ERR in the bottom-right corner, but drawn
}

// Draws the emulated cells that fit and differ from what is shown, except
// on `skip_row`, which the status row covers.
bool draw_cells(State& t, const pc::TextScreen& screen, int skip_row) {
    bool changed = false;
    Drawn& drawn = t.drawn;
    const auto& cells = screen.video();
    for (int row = 0; row < pc::screen_rows && row < LINES; ++row) {
        if (row == skip_row) continue;
        for (int col = 0; col < pc::screen_cols && col < COLS; ++col) {
            const int at = row * pc::row_bytes + col * 2;
            if (drawn.valid && cells[at] == drawn.cells[at] && cells[at + 1] == drawn.cells[at + 1]) continue;
            draw_cell(t, row, col, cells[at], cells[at + 1]);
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

bool place_cursor(Drawn& drawn, const pc::TextScreen& screen, int covered_row) {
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
void follow_resize(State& t) {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    clear();
    t.drawn.valid = false;
    t.drawn.status_row.clear();
    ++t.resizes;
}

// After a stop and a continue: the terminal is the program's again.
void renew_after_stop(State& t) {
    TerminalStops& s = t.stops;
    s.taken_again = 0;
    // The cursor was hidden by the enter sequence: curses is told so.
    curs_set(1);
    curs_set(0);
    t.drawn.cursor_shown = false;
    follow_resize(t);
    // A Ctrl-Z put the title back as found: it is saved and set again.
    if (s.given_back_for_stop && t.title_taken) {
        write_out(save_title);
        t.title_shown.clear();
    }
    s.given_back_for_stop = 0;
}

std::uint64_t deadline_after_ms(int timeout_ms) {
    return timeout_ms < 0 ? loop::never : monotonic_ns() + std::uint64_t{1'000'000} * timeout_ms;
}

// In the background the terminal is not read (that would stop the
// process, SIGTTIN): the wait is for a signal, or for the next look at
// whether the terminal is ours again.
KeyWait wait_away(loop::EventLoop& loop, int timeout_ms) {
    const int wait = timeout_ms < 0 || timeout_ms > away_check_ms ? away_check_ms : timeout_ms;
    loop.wait(deadline_after_ms(wait));
    return KeyWait::woken;
}

}  // namespace

NcursesTerminal::NcursesTerminal(loop::EventLoop& loop) : state_(std::make_unique<State>(loop)) {}

NcursesTerminal::~NcursesTerminal() {
    close();
    install_stop_handlers(nullptr, nullptr, nullptr);
    forget_crash_restore(restore_after_crash, &state_->stops);
}

bool NcursesTerminal::available(std::string& error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal (or use --headless)";
        return false;
    }
    return terminal_describes_screen(error);
}

bool NcursesTerminal::open(std::string& error) {
    if (!available(error)) return false;
    State& t = *state_;
    TerminalStops& s = t.stops;
    ::tcgetattr(STDIN_FILENO, &s.original_modes);
    s.job_controlled = ::tcgetpgrp(STDIN_FILENO) >= 0;
    s.away = 0;
    install_stop_handlers(give_back_for_stop, take_again_after_stop, &s);
    t.session = newterm(nullptr, stdout, stdin);
    if (!t.session) {
        error = "cannot drive this terminal (TERM=" + std::string(getenv("TERM") ? getenv("TERM") : "") + ")";
        return false;
    }
    s.open = 1;
    set_term(t.session);
    cbreak();  // Ctrl-C still interrupts; the host catches it
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(escape_delay_ms);
    curs_set(0);
    set_up_colours(t);
    s.leave_length = 0;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) append_leave_bytes(s, capability(name));
    s.enter_length = 0;
    for (const char* name : {"smcup", "smkx", "civis"})
        append_to(s.enter_sequence, s.enter_length, capability(name));
    install_crash_handlers(restore_after_crash, &s);
    // Ctrl-S would stop the terminal's output, and the run with it in the
    // middle of a draw, deaf even to SIGTERM: it is a key like any other.
    ::tcgetattr(STDIN_FILENO, &s.program_modes);
    s.program_modes.c_iflag &= ~IXON;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &s.program_modes);
    def_prog_mode();
    t.drawn = Drawn{};
    t.has_title = !is_linux_console(getenv("TERM") ? getenv("TERM") : "");
    return true;
}

void NcursesTerminal::close() {
    State& t = *state_;
    if (!t.session) return;
    if (ownership(t.stops) == Ownership::ours) {
        curs_set(1);
        endwin();
        delscreen(t.session);
        t.session = nullptr;
        t.stops.open = 0;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &t.stops.original_modes);
        std::fflush(stdout);
        give_title_back(t);
        return;
    }
    // Ending in the background, or with the terminal gone: the screen is
    // given back as found, but the modes are left to whoever has the
    // terminal (endwin would set them, and stop the process doing so).
    // Nothing stops the process on its way out: what it still writes
    // there (its messages) is written.
    std::signal(SIGTTOU, SIG_IGN);
    restore_after_crash(&t.stops);
    delscreen(t.session);
    t.session = nullptr;
    t.stops.open = 0;
    t.title_taken = false;
}

bool NcursesTerminal::active() const { return state_->session != nullptr; }

StatusRoom NcursesTerminal::status_room() const {
    if (!active()) return StatusRoom::none;
    if (LINES > pc::screen_rows) return StatusRoom::row;
    return state_->has_title ? StatusRoom::title : StatusRoom::none;
}

ColourMode NcursesTerminal::colour_mode() const { return state_->colour_mode; }

std::uint64_t NcursesTerminal::resizes() const { return state_->resizes; }

unsigned NcursesTerminal::stale_key_drops() const {
    return static_cast<unsigned>(state_->stops.dropped_keys);
}

short NcursesTerminal::colour_pair(short foreground, short background) {
    return state_->pairs.pair(foreground, background);
}

void NcursesTerminal::abandon() {
    State& t = *state_;
    t.session = nullptr;
    t.stops.open = 0;
    t.title_taken = false;
    t.stops.leave_length = 0;
}

void NcursesTerminal::draw(const pc::TextScreen& screen, const std::string& status,
                           const std::string& alert) {
    State& t = *state_;
    if (!t.session || ownership(t.stops) != Ownership::ours) return;
    if (t.stops.taken_again) renew_after_stop(t);
    if (take_resize()) follow_resize(t);
    Drawn& drawn = t.drawn;
    const std::string text = status_row_text(LINES, COLS, status, alert);
    const bool own_row = LINES > pc::screen_rows;
    const int row = own_row ? pc::screen_rows : LINES - 1;
    const bool overlay = !own_row && !text.empty();
    const bool text_changed = !drawn.valid || text != drawn.status_row;
    // An overlay that comes, goes or changes leaves the row under it to be
    // drawn again.
    if (text_changed && !own_row) drawn.valid = false;
    bool changed = draw_cells(t, screen, overlay ? row : -1);
    if (text_changed && (own_row || overlay)) {
        draw_status_row(text, row);
        changed = true;
    }
    drawn.status_row = text;
    drawn.valid = true;
    changed |= place_cursor(drawn, screen, overlay ? row : -1);
    if (changed) {
        if (drawn.cursor_shown) move(drawn.cursor_row, drawn.cursor_col);
        refresh();
    }
    show_title(t, own_row ? std::string() : joined(status, alert));
}

KeyWait NcursesTerminal::wait_keys(KeyBytes& keys, int timeout_ms) {
    if (!state_->session) return KeyWait::hangup;
    switch (ownership(state_->stops)) {
        case Ownership::ours:
            break;
        case Ownership::away:
            return wait_away(state_->loop, timeout_ms);
        case Ownership::lost:
            return KeyWait::hangup;
    }
    const loop::Woken woken = state_->loop.wait(deadline_after_ms(timeout_ms), STDIN_FILENO, POLLIN);
    if (woken.failed) return KeyWait::hangup;
    if (woken.revents & (POLLHUP | POLLERR | POLLNVAL)) return KeyWait::hangup;
    if (!(woken.revents & POLLIN)) return KeyWait::woken;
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
