// The keys a run takes for itself while a command runs: a scripted Esc
// waits for the hold it is to end, and keys typed during the board job other
// than Space and Esc are dropped (and said to be), while a short command
// keeps them for the menu.
#include "session/operator_keys.h"

#include <gtest/gtest.h>

#include "fake_terminal.h"
#include "pc/machine.h"

namespace {

// A fake terminal, open; what a step types it hands out at the next look.
test::FakeTerminal open_terminal(pc::VirtualClock& wall) {
    test::FakeTerminal terminal(wall);
    std::string error;
    terminal.open(error);
    return terminal;
}

struct Keys {
    explicit Keys(std::vector<host::TimedKey> timed_keys = {}) : timed(std::move(timed_keys)) {}

    void frames(int n) {
        for (int i = 0; i < 15 * n; ++i) feed.byte_sent(0, 0x41);
    }
    // What the menu reads next; 0 once nothing is left.
    std::uint8_t menu_key() {
        try {
            return keys.keyboard().read();
        } catch (const pc::Halt&) {
            return 0;
        }
    }

    std::vector<host::TimedKey> timed;
    pc::VirtualClock wall;
    test::FakeTerminal terminal = open_terminal(wall);
    host::LinkStatus status;
    host::FrameFeed feed{status};
    host::RunState state = host::RunState::command;
    int dropped = 0;
    std::vector<std::string> told;
    host::OperatorKeys keys{{},
                            timed,
                            terminal,
                            status,
                            state,
                            nullptr,
                            [](host::KeyBytes&) { throw pc::Halt{3}; },
                            nullptr,
                            [this](const std::string& text) {
                                told.push_back(text);
                                dropped += text == host::job_keys_dropped_text ? 1 : 0;
                            }};
};

// esc@2 comes due while the command runs unheld: it ends nothing then, and
// waits for the hold (a device that goes), which it ends.
TEST(OperatorKeys, AScriptedEscWaitsForTheHoldItIsToEnd) {
    Keys k({{2, host::hold_end_key}});
    k.frames(3);
    k.keys.take_for_command();
    EXPECT_EQ(k.state, host::RunState::command);
    k.state = host::RunState::held_waiting;
    EXPECT_EQ(k.keys.next_for_hold(0), host::hold_end_key);
    EXPECT_EQ(k.keys.next_for_hold(0), 0);
}

TEST(OperatorKeys, KeysTypedDuringTheBoardJobAreDroppedButSpaceAndEsc) {
    Keys k;
    k.status.job(0, true);
    // Enter, Down (0, 80), 'x', and Alt-D (0, 32), whose scan code is no Space.
    k.terminal.step({}, {13, 0, 80, 'x', 0, 32, host::hold_continue_key});
    k.keys.take_for_command();
    EXPECT_EQ(k.state, host::RunState::pause_asked);
    EXPECT_EQ(k.dropped, 1);
    k.terminal.step({}, {host::hold_end_key, 13});
    k.state = host::RunState::held;
    EXPECT_EQ(k.keys.next_for_hold(0), host::hold_end_key);
    EXPECT_EQ(k.dropped, 2);
    k.status.job(0, false);
    k.state = host::RunState::menu;
    EXPECT_EQ(k.menu_key(), 0);
}

// Esc typed while the command runs (not paused) ends nothing: the row
// says how it would; while paused it is the hold's.
TEST(OperatorKeys, AnEscWhileRunningSaysSpaceFirst) {
    Keys k;
    k.status.job(0, true);
    k.terminal.step({}, {host::hold_end_key});
    k.keys.take_for_command();
    EXPECT_EQ(k.state, host::RunState::command);
    EXPECT_EQ(k.told, (std::vector<std::string>{host::esc_while_running_text}));
    k.terminal.step({}, {host::hold_continue_key, host::hold_end_key});
    k.keys.take_for_command();
    EXPECT_EQ(k.state, host::RunState::pause_asked);
    k.state = host::RunState::held;
    EXPECT_EQ(k.keys.next_for_hold(0), host::hold_end_key);
    EXPECT_EQ(k.told.size(), 1u);
}

// A jog is short: what is typed meanwhile is the operator's next choice.
TEST(OperatorKeys, AShortCommandKeepsItsTypeAhead) {
    Keys k;
    k.terminal.step({}, {0, 80, 13});
    k.keys.take_for_command();
    EXPECT_EQ(k.dropped, 0);
    k.state = host::RunState::menu;
    EXPECT_EQ(k.menu_key(), 0);
    EXPECT_EQ(k.menu_key(), 80);
    EXPECT_EQ(k.menu_key(), 13);
}

}  // namespace
