/*
 * Feeds two readers from one type-ahead: the program, through the keyboard, and the host, which
 * picks Space and Esc out of it. A Space taken while a command runs changes the shared run state
 * to a pause asked; the hold that follows reads its keys through next_for_hold().
 */
#include "session/operator_keys.h"

namespace host {

// The timed keys, terminal, status and state are kept by reference and must outlive this object.
OperatorKeys::OperatorKeys(const KeyBytes& scripted, const std::vector<TimedKey>& timed,
                           OperatorTerminal& terminal, const LinkStatus& status, RunState& state,
                           std::function<void()> before_read, std::function<void(KeyBytes&)> wait_for_keys,
                           std::function<void()> hung_up, std::function<void(const std::string&)> tell)
    : keyboard_(scripted, std::move(before_read), std::move(wait_for_keys)),
      timed_(timed),
      terminal_(terminal),
      status_(status),
      state_(state),
      hung_up_(std::move(hung_up)),
      tell_(std::move(tell)) {}

namespace {

// The Spaces and Escs of `typed`: an extended key (0 and its scan code)
// is no Space or Esc, whatever its scan code.
KeyBytes hold_keys_of(const KeyBytes& typed) {
    KeyBytes kept;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // The byte after a 0 is skipped unseen: a 0, a Space's code and an Esc keep just the Esc.
        if (typed[i] == 0)
            ++i;
        else if (typed[i] == hold_continue_key || typed[i] == hold_end_key)
            kept.push_back(typed[i]);
    }
    return kept;
}

}  // namespace

void OperatorKeys::take_typed(int timeout_ms) {
    KeyBytes typed;
    if (terminal_.wait_keys(typed, timeout_ms) == KeyWait::hangup) hung_up_();
    if (status_.counts().job_running) {
        KeyBytes kept = hold_keys_of(typed);
        if (kept.size() < typed.size() && tell_) tell_(job_keys_dropped_text);
        typed = std::move(kept);
    }
    keyboard_.add_typed(typed);
}

namespace {

// Whether a Space or Esc would be taken now: once a pause is asked, the
// keys wait (a Space for the hold, to continue it).
bool takes_keys(RunState s) { return s == RunState::command || s == RunState::ending; }

}  // namespace

void OperatorKeys::take_for_command() {
    if (state_ == RunState::menu) return;
    if (terminal_.gives_keys()) take_typed(0);
    // A Space changes the state and so ends the loop; a second one stays in the type-ahead, where
    // the hold finds it. An Esc is used up here and the loop goes on.
    while (takes_keys(state_)) {
        std::uint8_t key = keyboard_.take_hold_key();
        if (key == 0) key = take_timed();
        if (key == 0) return;
        if (key == hold_continue_key)
            state_ = state_ == RunState::ending ? RunState::ending_pause_asked : RunState::pause_asked;
        else if (key == hold_end_key && state_ == RunState::command && tell_)
            tell_(esc_while_running_text);
    }
}

std::uint8_t OperatorKeys::take_timed() {
    // Timed keys go strictly in list order, so one that must wait holds back those after it. The
    // count is the run's, not the job's: a key set for 57 stays at 56 frames and is due from 57
    // on.
    if (next_timed_ >= timed_.size() || status_.counts().frames < timed_[next_timed_].frames) return 0;
    const std::uint8_t key = timed_[next_timed_].key;
    if (key == hold_end_key && !held(state_)) return 0;
    if (key == hold_continue_key && state_ == RunState::held_waiting) return 0;
    ++next_timed_;
    return key;
}

std::uint8_t OperatorKeys::next_for_hold(int timeout_ms) {
    if (const std::uint8_t key = keyboard_.take_hold_key()) return key;
    if (const std::uint8_t key = take_timed()) return key;
    // Without a terminal this returns at once, whatever the timeout, so the hold has to do its own
    // waiting, as DeviceHold::look() does.
    if (!terminal_.gives_keys()) return 0;
    take_typed(timeout_ms);
    return keyboard_.take_hold_key();
}

}  // namespace host
