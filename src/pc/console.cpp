// The text console services, acting on the current machine's screen.
#include "pc/console.h"

#include <string>

#include "base/format.h"
#include "pc/machine.h"

namespace pc {

namespace {
// Looked up anew on each call, so the services follow whichever machine is current and keep no
// state here.
TextScreen& screen() { return machine().screen; }
}  // namespace

void textcolor(int colour) { screen().set_text_colour(colour); }
void textbackground(int colour) { screen().set_background(colour); }
void clrscr() { screen().clear(); }
void gotoxy(int col, int row) { screen().move_cursor(col, row); }
int wherex() { return screen().cursor_col(); }
int wherey() { return screen().cursor_row(); }

// Where char is signed, byte 0x80 arrives from cputs() or cprintf() as -128; the cast turns it
// back into 0x80.
void putch(int ch) { screen().put_coloured(static_cast<std::uint8_t>(ch)); }

void cputs(const char* text) {
    for (const char* p = text; *p; ++p) putch(*p);
}

int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = base::vformat(format, args);
    va_end(args);
    for (char c : text) putch(c);
    return static_cast<int>(text.size());
}

// Uses put_plain(), not the coloured put of cprintf(). The result counts the formatted bytes
// without the added CRs: "a\n" puts three bytes on the screen but returns 2.
int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = base::vformat(format, args);
    va_end(args);
    for (char c : text) {
        if (c == '\n') screen().put_plain('\r');  // text-mode stdout: LF goes out as CR LF
        screen().put_plain(static_cast<std::uint8_t>(c));
    }
    return static_cast<int>(text.size());
}

// The pointer belongs to the machine current at the call and does not follow a later change of
// machine.
std::uint8_t* video_memory() { return screen().video().data(); }

void set_cursor_type(std::uint8_t start_line, std::uint8_t end_line) {
    screen().set_cursor_type(start_line, end_line);
}

}  // namespace pc
