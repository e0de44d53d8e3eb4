// The keyboard of the host's machine: the --keys list first, then whatever
// the host's wait delivers (the terminal's keys). Before each read it lets
// the host catch up (draw, write the drawing, look at signals).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "host/keys.h"
#include "pc/keyboard.h"

namespace host {

class HostKeyboard : public pc::Keyboard {
public:
    // `wait_for_keys` blocks until it has appended keys; it may throw
    // pc::Halt instead (no more keys, a signal).
    HostKeyboard(const KeyBytes& scripted, std::function<void()> before_read,
                 std::function<void(KeyBytes&)> wait_for_keys);

    std::uint8_t read() override;

private:
    std::deque<std::uint8_t> queued_;
    std::function<void()> before_read_;
    std::function<void(KeyBytes&)> wait_for_keys_;
};

}  // namespace host
