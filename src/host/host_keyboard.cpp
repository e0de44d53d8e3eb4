/*
 * Hands out key bytes one at a time from a queue that starts with the scripted keys and calls the
 * wait callback only when it runs empty.
 */
#include "host/host_keyboard.h"

namespace host {

HostKeyboard::HostKeyboard(const KeyBytes& scripted, std::function<void()> before_read,
                           std::function<void(KeyBytes&)> wait_for_keys)
    : queued_(scripted.begin(), scripted.end()),
      before_read_(std::move(before_read)),
      wait_for_keys_(std::move(wait_for_keys)) {}

std::uint8_t HostKeyboard::read() {
    if (before_read_) before_read_();
    // A wait that returns without keys is repeated, so front() never meets an empty queue.
    while (queued_.empty()) {
        KeyBytes more;
        wait_for_keys_(more);
        queued_.insert(queued_.end(), more.begin(), more.end());
    }
    const std::uint8_t key = queued_.front();
    queued_.pop_front();
    return key;
}

}  // namespace host
