// The operator's terminal as a run uses it: the emulated screen drawn with a
// status row (or title) beside it, keys read as PC key bytes, and what else
// draws on it (the picture of the plot) told its size and colours. The
// ncurses terminal (terminal.h) is the real one; tests hand in their own.
#pragma once

#include <cstdint>
#include <string>

#include "pc/text_screen.h"
#include "terminal/keys.h"
#include "terminal/terminal_colours.h"

namespace host {

enum class KeyWait { keys, woken, hangup };

// Where the status shows on a terminal: on a row under the screen, in the
// window's title when there is no row to spare, or nowhere (the Linux
// console at 25 rows has no title).
enum class StatusRoom { row, title, none };

class OperatorTerminal {
public:
    virtual ~OperatorTerminal() = default;

    // Whether standard input and output are a terminal this can use; if
    // not, sets `error` to a one-line reason.
    virtual bool available(std::string& error) = 0;
    // Takes over the terminal. On failure returns false and sets `error` to
    // a one-line reason; the terminal is untouched.
    virtual bool open(std::string& error) = 0;
    // Gives the terminal back in the state it was found in; safe to call twice.
    virtual void close() = 0;
    virtual bool active() const = 0;
    // Whether keys may come from it: an open terminal, or another source of
    // keys joined to it (the web pages of a headless run).
    virtual bool gives_keys() const { return active(); }
    // Forgets the terminal without a byte to it: for a forked child, whose
    // parent still owns the terminal.
    virtual void abandon() = 0;

    // Draws the cells, cursor and status row that changed since the last
    // call. `status` shows under the screen when the terminal has a row to
    // spare, and in the terminal's title when it has not; `alert` shows even then.
    virtual void draw(const pc::TextScreen& screen, const std::string& status, const std::string& alert) = 0;
    // Where `status` shows now (none before the terminal opens).
    virtual StatusRoom status_room() const = 0;
    // Sleeps until keys come (appended to `keys`), a caught signal arrives
    // or `timeout_ms` (unless -1) has passed (woken), or the terminal goes
    // away (hangup). A timeout of 0 only takes what has been typed.
    virtual KeyWait wait_keys(KeyBytes& keys, int timeout_ms) = 0;

    // For what else is drawn on the terminal: the colour mode (none before
    // it opens), how many times it has been cleared for a new size (so that
    // it knows to draw itself again), and the colour pair of a curses
    // foreground and background, shared with the screen.
    virtual ColourMode colour_mode() const = 0;
    virtual std::uint64_t resizes() const = 0;
    virtual short colour_pair(short foreground, short background) = 0;

    // How many times keys typed while the process was stopped were dropped
    // as it took the terminal again (none on a terminal that never stops).
    virtual unsigned stale_key_drops() const { return 0; }
};

}  // namespace host
