// The host's keyboard: scripted keys first, then what the host's wait
// delivers; the host catches up before every read.
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "terminal/host_keyboard.h"

namespace {

TEST(HostKeyboard, ScriptedKeysComeFirstThenTheWaitsKeys) {
    std::string events;
    host::HostKeyboard keyboard(
        {0, 80, 13}, [&] { events += "r"; },
        [&](host::KeyBytes& keys) {
            events += "w";
            keys.insert(keys.end(), {27, 'x'});
        });
    std::vector<std::uint8_t> read;
    for (int i = 0; i < 5; ++i) read.push_back(keyboard.read());
    EXPECT_EQ(read, (std::vector<std::uint8_t>{0, 80, 13, 27, 'x'}));
    EXPECT_EQ(events, "rrrrwr");
}

TEST(HostKeyboard, AWaitThatEndsTheRunStopsTheRead) {
    host::HostKeyboard keyboard({13}, nullptr, [](host::KeyBytes&) { throw pc::Halt{3}; });
    EXPECT_EQ(keyboard.read(), 13);
    try {
        keyboard.read();
        FAIL() << "read returned";
    } catch (const pc::Halt& halt) {
        EXPECT_EQ(halt.exit_code, 3);
    }
}

// While a command runs, the host takes Space and Esc out of what was typed
// and leaves every other key, in order, for the next menu. Scripted keys are
// all the menu's, and a scan code of an extended key is no key of its own.
TEST(HostKeyboard, HoldKeysAreTakenFromTheTypedKeysAlone) {
    const struct {
        const char* name;
        host::KeyBytes scripted;
        host::KeyBytes typed;
        std::vector<std::uint8_t> taken;
        host::KeyBytes left;
    } cases[] = {
        {"SpaceAmongOthers", {}, {'a', ' ', 0, 80, 13}, {' '}, {'a', 0, 80, 13}},
        {"SpaceAndEscInTurn", {}, {27, 'x', ' '}, {27, ' '}, {'x'}},
        {"ScriptedSpaceStays", {' ', 13}, {'y', ' '}, {' '}, {' ', 13, 'y'}},
        {"ScanCodeLikeASpaceStays", {}, {0, ' ', 0, 27}, {}, {0, ' ', 0, 27}},
        {"NothingTyped", {13}, {}, {}, {13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::HostKeyboard keyboard(c.scripted, nullptr, [](host::KeyBytes&) { throw pc::Halt{3}; });
        keyboard.add_typed(c.typed);
        std::vector<std::uint8_t> taken;
        while (const std::uint8_t key = keyboard.take_hold_key()) taken.push_back(key);
        EXPECT_EQ(taken, c.taken);
        host::KeyBytes left;
        for (std::size_t i = 0; i < c.left.size(); ++i) left.push_back(keyboard.read());
        EXPECT_EQ(left, c.left);
        EXPECT_THROW(keyboard.read(), pc::Halt);
    }
}

}  // namespace
