/*
 * Runs a hold as a loop: signals, the caller's turn, a drawing, then a short wait for a key. The
 * shared run state carries the caller's answer: go_on() and set_can_continue() change it from
 * inside the turn, and the loop reads it back. HoldScope restores clock and state on a return or
 * an exception alike.
 */
#include "session/run_hold.h"

#include "process/timing.h"
#include "terminal/keys.h"

namespace host {

namespace {

// Puts the clock and the run's state back however the hold ends (a signal
// ends the run from inside it).
struct HoldScope {
    HoldScope(HeldClock& clock, RunState& state) : clock(clock), state(state), before(state) {
        clock.hold();
        state = RunState::held;
    }
    ~HoldScope() {
        state = before;
        clock.release();
    }
    HeldClock& clock;
    RunState& state;
    const RunState before;
};

}  // namespace

HoldEnd RunHold::hold(const std::string& reason, const std::function<void()>& each_turn) {
    reason_ = reason;
    // Read before HoldScope, which overwrites the state with held.
    outside_command_ = state_ == RunState::menu;
    HoldScope scope(clock_, state_);
    for (;;) {
        if (host_.take_signals) host_.take_signals();
        if (each_turn) each_turn();
        if (state_ == RunState::going_on) return HoldEnd::resume;
        if (host_.draw) host_.draw();
        const std::uint8_t key = host_.next_key ? host_.next_key(hold_turn_ms) : 0;
        if (key == hold_end_key) return HoldEnd::abort;
        if (key == hold_continue_key && can_continue()) return HoldEnd::resume;
        if (key == 0 && can_continue() && host_.nobody_to_answer) host_.nobody_to_answer();
    }
}

void RunHold::set_can_continue(bool can) {
    // Once go_on() has set going_on, a later call here cannot take it back.
    if (state_ == RunState::held || state_ == RunState::held_waiting)
        state_ = can ? RunState::held : RunState::held_waiting;
}

void RunHold::go_on() {
    if (holding()) state_ = RunState::going_on;
}

std::string RunHold::notice() const {
    if (!holding()) return {};
    const char* ends = outside_command_ ? "Esc ends the run" : "Esc ends the command";
    return reason_ + (can_continue() ? " — Space continues, " : " — ") + ends;
}

}  // namespace host
