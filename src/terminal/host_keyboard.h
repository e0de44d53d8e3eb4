// The keyboard of the host's machine: the --keys list first, then whatever
// the host's wait delivers (the terminal's keys). Before each read it lets
// the host catch up (draw, write the drawing, look at signals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "pc/keyboard.h"
#include "terminal/keys.h"

namespace host {

class HostKeyboard : public pc::Keyboard {
public:
    // `wait_for_keys` blocks until it has appended keys; it may throw
    // pc::Halt instead (no more keys, a signal).
    HostKeyboard(const KeyBytes& scripted, std::function<void()> before_read,
                 std::function<void(KeyBytes&)> wait_for_keys);

    std::uint8_t read() override;

    // Keys typed while a command runs: they wait for the next menu.
    void add_typed(const KeyBytes& keys);
    // Takes the first Space or Esc typed (not one of the scripted keys, and
    // not the second byte of an extended key) out of the type-ahead, leaving
    // every other key in its place; 0 when there is none.
    std::uint8_t take_hold_key();

private:
    std::deque<std::uint8_t> queued_;
    std::size_t scripted_left_;  // the front of queued_ that came from the script

    std::function<void()> before_read_;
    std::function<void(KeyBytes&)> wait_for_keys_;
};

}  // namespace host
