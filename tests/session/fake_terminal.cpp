/*
 * Plays a test's script as the operator. What the run draws is kept in lists, the steps'
 * conditions can look at those lists, and each wait for keys either plays the front step or lets
 * the wall clock run.
 */
#include "fake_terminal.h"

namespace test {

namespace {

// Compares with the last entry only: A, A, B, A is kept as A, B, A.
void keep_change(std::vector<std::string>& seen, const std::string& text) {
    if (seen.empty() || seen.back() != text) seen.push_back(text);
}

}  // namespace

void FakeTerminal::step(std::function<bool()> when, const host::KeyBytes& keys, std::function<void()> then) {
    steps_.push_back({std::move(when), keys, std::move(then)});
}

bool FakeTerminal::showing(const std::string& text) const {
    return !statuses.empty() && statuses.back().find(text) != std::string::npos;
}

bool FakeTerminal::open(std::string&) {
    open_ = true;
    return true;
}

void FakeTerminal::draw(const pc::TextScreen& screen, const std::string& status, const std::string& alert) {
    keep_change(statuses, status);
    keep_change(alerts, alert);
    std::string first_row;
    for (int col = 0; col < pc::screen_cols; ++col) first_row += static_cast<char>(screen.video()[col * 2]);
    keep_change(positions, first_row.substr(0, first_row.find("  ")));
}

host::KeyWait FakeTerminal::wait_keys(host::KeyBytes& keys, int timeout_ms) {
    if (!open_) return host::KeyWait::hangup;
    if (!steps_.empty() && (!steps_.front().when || steps_.front().when())) {
        // Taken off the queue before `then` runs, so that `then` may queue further steps.
        const Step step = steps_.front();
        steps_.pop_front();
        keys.insert(keys.end(), step.keys.begin(), step.keys.end());
        if (step.then) step.then();
        fruitless_ = 0;
        return step.keys.empty() ? host::KeyWait::woken : host::KeyWait::keys;
    }
    // A mere look takes no time and does not count against `patience`.
    if (timeout_ms <= 0) return host::KeyWait::woken;
    wall_.advance_us(static_cast<std::uint64_t>(timeout_ms) * 1000);
    // Counts waits in a row, as a played step sets it back to 0: with `patience` 2 the third hangs
    // up.
    return ++fruitless_ > patience ? host::KeyWait::hangup : host::KeyWait::woken;
}

}  // namespace test
