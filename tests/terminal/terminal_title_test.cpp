// The escape that puts the status into the terminal's title: nothing in the
// text (a device name, say) can end it early or start another sequence.
#include <gtest/gtest.h>

#include "terminal/terminal.h"

namespace {

TEST(TerminalTitle, TextGoesIntoOneOscTwoSequenceWithItsControlsDefused) {
    const std::pair<std::string, std::string> cases[] = {
        {"simulated  frames 2  idle", "\033]2;simulated  frames 2  idle\007"},
        {"", "\033]2;\007"},
        {"/dev/tty\007\033]0;evil\033\\", "\033]2;/dev/tty??]0;evil?\\\007"},
        {"line\nbreak\x7f", "\033]2;line?break?\007"},
        {"/dev/serial/by-id/usb-Ärger", "\033]2;/dev/serial/by-id/usb-Ärger\007"},
    };
    for (const auto& [text, sequence] : cases) EXPECT_EQ(host::title_sequence(text), sequence) << text;
}

}  // namespace
