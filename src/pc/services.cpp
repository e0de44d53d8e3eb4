// The runtime services the program calls, acting on the current machine.
#include <poll.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "pc/console.h"
#include "pc/diagnostics.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/timer.h"

namespace pc {

namespace {

TextScreen& screen() { return machine().screen; }

// Formats in two passes, one to learn the length and one to write. An error and an empty result
// both come back as an empty string.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The sizing pass uses up the list it is given, so it gets a copy and `args` stays fresh for
    // the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    // One extra character makes room for the terminating NUL that vsnprintf writes: "abc" gives n
    // = 3, a buffer of 4, then a resize back to 3.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

void run_idle_hook() {
    if (machine().on_idle) machine().on_idle();
}

}  // namespace

// --- console -------------------------------------------------------------

void textcolor(int colour) { screen().set_text_colour(colour); }
void textbackground(int colour) { screen().set_background(colour); }
void clrscr() { screen().clear(); }
void gotoxy(int col, int row) { screen().move_cursor(col, row); }
int wherex() { return screen().cursor_col(); }
int wherey() { return screen().cursor_row(); }

// The cast keeps the low eight bits, so a character above 0x7F that arrives as a negative char
// still becomes its code page byte.
void putch(int ch) { screen().put_coloured(static_cast<std::uint8_t>(ch)); }

void cputs(const char* text) {
    for (const char* p = text; *p; ++p) putch(*p);
}

// Unlike printf below, a '\n' goes out alone: the cursor moves down a row and keeps its column, so
// the text must bring its own '\r'.
int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    for (char c : text) putch(c);
    return static_cast<int>(text.size());
}

// The count returned is that of the formatted text, without the added CRs.
int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    for (char c : text) {
        if (c == '\n') screen().put_plain('\r');  // text-mode stdout: LF goes out as CR LF
        screen().put_plain(static_cast<std::uint8_t>(c));
    }
    return static_cast<int>(text.size());
}

// The pointer leads into the current machine's own buffer, so it must not outlive that machine.
std::uint8_t* video_memory() { return screen().video().data(); }

void set_cursor_type(std::uint8_t start_line, std::uint8_t end_line) {
    screen().set_cursor_type(start_line, end_line);
}

// --- keyboard ------------------------------------------------------------

int getch() {
    Machine& m = machine();
    // Without a keyboard no key could ever come, so the program ends with exit code 3.
    if (!m.keyboard) throw Halt{3};
    return m.keyboard->read();
}

// --- ports ---------------------------------------------------------------

namespace {
bool is_uart(std::uint16_t port) { return port >= com2_base && port < com2_base + 8; }
}  // namespace

std::uint8_t inportb(std::uint16_t port) {
    Machine& m = machine();
    // Read once and kept for the log, because reading the receive register takes the byte from the
    // line.
    std::uint8_t value = is_uart(port) ? m.uart.read(port - com2_base) : 0xFF;
    if (m.port_log) m.port_log->push_back({false, port, value});
    return value;
}

void outportb(std::uint16_t port, std::uint8_t value) {
    Machine& m = machine();
    // Logged before the UART acts, so the entry stands ahead of anything the write sets off.
    if (m.port_log) m.port_log->push_back({true, port, value});
    if (is_uart(port)) m.uart.write(port - com2_base, value);
}

// --- timer ---------------------------------------------------------------

std::uint32_t bios_ticks() { return ticks_at(machine().clock->now_us()); }

void delay(unsigned ms) {
    Machine& m = machine();
    if (m.observer) m.observer->pausing(bios_ticks(), true);
    // The deadline is fixed once, so time spent in the hook counts towards the pause. Widening
    // before the multiplication keeps a long pause from overflowing 32 bits.
    const std::uint64_t deadline = m.clock->now_us() + std::uint64_t{ms} * 1000;
    while (m.clock->now_us() < deadline) {
        run_idle_hook();
        // No descriptor is passed, so serial input does not cut the pause short; the loop waits
        // again if the clock returns early.
        m.clock->wait_until(deadline, -1, 0);
    }
    if (m.observer) m.observer->pausing(bios_ticks(), false);
}

void idle(WakeOn what) {
    run_idle_hook();
    Machine& m = machine();
    const std::uint64_t now = m.clock->now_us();
    // Aims at the tick after the current one: with 10 full ticks gone by, the wait ends at the
    // start of tick 11 at the latest.
    std::uint64_t deadline = tick_start_us(full_ticks_at(now) + 1);
    int fd = -1;
    short events = 0;
    if (SerialLine* line = m.uart.line()) {
        // Only a change still to come can end the wait early; one that has
        // already happened is what the caller found not to be enough.
        std::uint64_t next = line->next_event_us();
        // `no_event` is the largest 64-bit value, so it fails the second test and leaves the tick
        // as the deadline.
        if (next > now && next < deadline) deadline = next;
        // The transmitter empties on time, which next_event_us tells; only
        // input comes with a descriptor event.
        if (what == WakeOn::serial_input) {
            fd = line->poll_fd();
            events = POLLIN;
        }
    }
    m.clock->wait_until(deadline, fd, events);
}

// --- diagnostics ---------------------------------------------------------

void note_byte_dropped(std::uint8_t byte) {
    // The tick is stamped here, at the moment of the report; without an observer the report is
    // dropped.
    if (LinkObserver* o = machine().observer) o->byte_dropped(bios_ticks(), byte);
}

void note_reply_timeout() {
    if (LinkObserver* o = machine().observer) o->reply_timed_out(bios_ticks());
}

void note_reply_wait(bool waiting) {
    if (LinkObserver* o = machine().observer) o->reply_wait(bios_ticks(), waiting);
}

void note_job(bool running) {
    if (LinkObserver* o = machine().observer) o->job(bios_ticks(), running);
}

}  // namespace pc
