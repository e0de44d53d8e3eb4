// Holding the run: the program makes no step, its clock stands still, and
// the host keeps the terminal drawn and listens for the operator, who
// continues with Space or ends the running command with Esc. A pause asked
// for by the operator holds the run so; so may anything else that must stop
// the program for a while (a serial device that went away), with its own
// reason shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "line/held_clock.h"
#include "session/run_state.h"

namespace host {

enum class HoldEnd { resume, abort };

// The reason of the hold the operator's Space asks for.
inline constexpr char pause_reason_text[] = "paused";

// What the host does for a hold: each must come back within about a tick.
struct HoldHost {
    // Looks at the process's signals; may end the run (throws pc::Halt).
    std::function<void()> take_signals;
    // Draws the terminal; the hold's notice() is to be shown.
    std::function<void()> draw;
    // The next hold key (hold_continue_key or hold_end_key) the operator
    // pressed, waiting up to `timeout_ms` for one; 0 when none came. Other
    // keys typed meanwhile are kept for the menu.
    std::function<std::uint8_t(int timeout_ms)> next_key;
    // Called when a turn brought no key while Space could continue: in a
    // headless run whose script has nothing more due, no one ever will, and
    // the run ends (throws pc::Halt). Not called while Space cannot continue.
    std::function<void()> nobody_to_answer;
};

// The hold keeps its state in the run's: held, held_waiting or going_on
// while it lasts, and what it was before once it ends.
class RunHold {
public:
    RunHold(HeldClock& clock, RunState& state, HoldHost host)
        : clock_(clock), state_(state), host_(std::move(host)) {}

    // Holds the run until the operator continues or ends the command.
    // `reason` says why ("paused"). `each_turn`, if given, runs about once a
    // tick meanwhile (to watch for a device coming back, say); it may change
    // the reason and whether Space may continue yet.
    HoldEnd hold(const std::string& reason, const std::function<void()>& each_turn = {});

    bool holding() const { return held(state_); }
    void set_reason(const std::string& reason) { reason_ = reason; }
    const std::string& reason() const { return reason_; }
    // While false, Space does nothing and the notice offers only Esc; the
    // hold waits on something other than the operator (a device to come
    // back), so a headless run is not ended for want of a key meanwhile.
    void set_can_continue(bool can);
    bool can_continue() const { return state_ == RunState::held || state_ == RunState::going_on; }
    // From `each_turn`: the hold ends as on a Space, without one.
    void go_on();
    // What the operator is shown while held:
    // "paused — Space continues, Esc ends the command"; outside a command
    // (the start and the exit frame), where Esc ends the run, "... Esc ends
    // the run". Empty when not held.
    std::string notice() const;

private:
    HeldClock& clock_;
    RunState& state_;
    HoldHost host_;
    std::string reason_;
    bool outside_command_ = false;
};

}  // namespace host
