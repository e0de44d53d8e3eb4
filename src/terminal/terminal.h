// The terminal front end: draws the emulated 80x25 screen with ncursesw,
// with a status row beneath it, and reads the terminal's keys as PC key
// bytes. It always gives the terminal back as it found it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "loop/event_loop.h"
#include "pc/text_screen.h"
#include "terminal/operator_terminal.h"

namespace host {

// The terminal on standard input and output, through ncursesw. One at a
// time: it takes the process's stop and crash signals for itself while open.
class NcursesTerminal final : public OperatorTerminal {
public:
    explicit NcursesTerminal(loop::EventLoop& loop);
    ~NcursesTerminal() override;
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    // One with cursor addressing, in a locale that can show line-drawing
    // characters.
    bool available(std::string& error) override;
    bool open(std::string& error) override;
    void close() override;
    bool active() const override;
    void abandon() override;
    void draw(const pc::TextScreen& screen, const std::string& status, const std::string& alert) override;
    StatusRoom status_room() const override;
    KeyWait wait_keys(KeyBytes& keys, int timeout_ms) override;
    ColourMode colour_mode() const override;
    std::uint64_t resizes() const override;
    unsigned stale_key_drops() const override;
    short colour_pair(short foreground, short background) override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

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
