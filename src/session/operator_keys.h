// The keys of a run: the keyboard the program reads (the --keys list, then
// the terminal's keys), and the Space and Esc the host takes for itself
// while a command runs or the run is held, typed at the terminal (taken out
// of the type-ahead, every other key left there for the menu) or scripted
// with a frame count ("space@57"; "esc@57" waits for a hold to end). Keys
// typed during the board job other than Space and Esc are dropped: a job
// runs long, and an Enter kept for its menu would plot the board again over
// the finished sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/link_status.h"
#include "session/run_state.h"
#include "terminal/host_keyboard.h"
#include "terminal/keys.h"
#include "terminal/operator_terminal.h"

namespace host {

inline constexpr const char* job_keys_dropped_text = "keys typed during the board job were dropped";
inline constexpr const char* esc_while_running_text = "Space pauses; Esc while paused ends the command";

class OperatorKeys {
public:
    // `before_read` and `wait_for_keys` as HostKeyboard takes them;
    // `hung_up` ends the run when the terminal goes away (it must not
    // return); `tell` shows the operator what became of a key: keys typed
    // during the job dropped, an Esc typed while the command runs.
    OperatorKeys(const KeyBytes& scripted, const std::vector<TimedKey>& timed, OperatorTerminal& terminal,
                 const LinkStatus& status, RunState& state, std::function<void()> before_read,
                 std::function<void(KeyBytes&)> wait_for_keys, std::function<void()> hung_up,
                 std::function<void(const std::string&)> tell);

    HostKeyboard& keyboard() { return keyboard_; }

    // While a command runs: takes the keys typed since the last look into
    // the type-ahead, and from it (or the script) the Space and Esc: a
    // Space asks for a pause; a typed Esc while the command runs ends
    // nothing (the row says what would), a scripted one waits for the hold
    // it is to end.
    void take_for_command();
    // The next hold key for a hold, waiting up to `timeout_ms`; 0 if none.
    std::uint8_t next_for_hold(int timeout_ms);

private:
    // The scripted timed key that is due now, taken; 0 if none. A scripted
    // Esc waits for a hold, a Space while a hold cannot be continued yet.
    std::uint8_t take_timed();
    // What was typed at the terminal, into the type-ahead.
    void take_typed(int timeout_ms);

    HostKeyboard keyboard_;
    const std::vector<TimedKey>& timed_;
    std::size_t next_timed_ = 0;
    OperatorTerminal& terminal_;
    const LinkStatus& status_;
    RunState& state_;
    std::function<void()> hung_up_;
    std::function<void(const std::string&)> tell_;
};

}  // namespace host
