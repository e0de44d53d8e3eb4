// The host's keyboard: scripted keys first, then what the host's wait
// delivers; the host catches up before every read.
#include <gtest/gtest.h>

#include "host/host_keyboard.h"
#include "pc/machine.h"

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

}  // namespace
