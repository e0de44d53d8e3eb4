#include "session/run_hold.h"

#include "process/timing.h"
#include "terminal/keys.h"

namespace host {

namespace {

// Puts the clock and the hold back however the hold ends (a signal ends
// the run from inside it).
struct HoldScope {
    HoldScope(HeldClock& clock, bool& holding) : clock(clock), holding(holding) {
        clock.hold();
        holding = true;
    }
    ~HoldScope() {
        holding = false;
        clock.release();
    }
    HeldClock& clock;
    bool& holding;
};

}  // namespace

HoldEnd RunHold::hold(const std::string& reason, const std::function<void()>& each_turn) {
    reason_ = reason;
    can_continue_ = true;
    go_on_ = false;
    HoldScope scope(clock_, holding_);
    for (;;) {
        if (host_.take_signals) host_.take_signals();
        if (each_turn) each_turn();
        if (go_on_) return HoldEnd::resume;
        if (host_.draw) host_.draw();
        const std::uint8_t key = host_.next_key ? host_.next_key(hold_turn_ms) : 0;
        if (key == hold_end_key) return HoldEnd::abort;
        if (key == hold_continue_key && can_continue_) return HoldEnd::resume;
        if (key == 0 && can_continue_ && host_.nobody_to_answer) host_.nobody_to_answer();
    }
}

std::string RunHold::notice() const {
    if (!holding_) return {};
    return reason_ + (can_continue_ ? " — Space continues, Esc ends the command" : " — Esc ends the command");
}

}  // namespace host
