// The terminal front end: draws the emulated 80x25 screen with ncursesw,
// with a status row beneath it, and reads the terminal's keys as PC key
// bytes. It always gives the terminal back as it found it.
#pragma once

#include <cstdint>
#include <string>

#include "pc/text_screen.h"
#include "terminal/keys.h"
#include "terminal/terminal_colours.h"

namespace host {

// Whether standard input and output are a terminal the front end can use
// (one with cursor addressing, in a locale that can show line-drawing
// characters); if not, sets `error` to a one-line reason.
bool terminal_available(std::string& error);

// Takes over the terminal on standard input and output. On failure returns
// false and sets `error` to a one-line reason; the terminal is untouched.
bool terminal_open(std::string& error);
// Gives the terminal back in the state it was found in; safe to call twice.
void terminal_close();
bool terminal_active();
// The colour mode the screen is drawn in (none before the terminal opens).
ColourMode terminal_colour_mode();
// How many times the terminal has been cleared for a new size, so that what
// else is drawn on it knows to draw itself again.
std::uint64_t terminal_resizes();
// Forgets the terminal without a byte to it: for a forked child, whose
// parent still owns the terminal.
void terminal_abandon();

// Draws the cells, cursor and status row that changed since the last call.
// `status` shows under the screen when the terminal has a row to spare, and
// in the terminal's title when it has not; `alert` shows even then.
void terminal_draw(const pc::TextScreen& screen, const std::string& status, const std::string& alert);

enum class KeyWait { keys, woken, hangup };
// Sleeps until keys come (appended to `keys`), a caught signal arrives or
// `timeout_ms` (unless -1) has passed (woken), or the terminal goes away
// (hangup). A timeout of 0 only takes what has been typed.
KeyWait terminal_wait_keys(KeyBytes& keys, int timeout_ms = -1);

// The status row for a terminal of `rows` x `cols`: a note when the screen
// does not fit, then the status (if there is a row for it) or the alert.
// Empty when nothing is to be shown.
std::string status_row_text(int rows, int cols, const std::string& status, const std::string& alert);

// "first | second", or whichever is not empty.
std::string joined(const std::string& first, const std::string& second);

// The escape that sets the terminal's title (OSC 2) to `text`, its control
// characters shown as '?' so that none can end the sequence early.
std::string title_sequence(const std::string& text);

}  // namespace host
