/*
 * Serves keys from one queue, scripted ones in front and later ones appended behind, so an index
 * below scripted_left_ marks a scripted key.
 */
#include "terminal/host_keyboard.h"

namespace host {

HostKeyboard::HostKeyboard(const KeyBytes& scripted, std::function<void()> before_read,
                           std::function<void(KeyBytes&)> wait_for_keys)
    : queued_(scripted.begin(), scripted.end()),
      scripted_left_(scripted.size()),
      before_read_(std::move(before_read)),
      wait_for_keys_(std::move(wait_for_keys)) {}

std::uint8_t HostKeyboard::read() {
    if (before_read_) before_read_();
    // A wait that appends nothing is repeated.
    while (queued_.empty()) {
        KeyBytes more;
        wait_for_keys_(more);
        queued_.insert(queued_.end(), more.begin(), more.end());
    }
    const std::uint8_t key = queued_.front();
    queued_.pop_front();
    if (scripted_left_ > 0) --scripted_left_;
    return key;
}

void HostKeyboard::add_typed(const KeyBytes& keys) {
    queued_.insert(queued_.end(), keys.begin(), keys.end());
}

std::uint8_t HostKeyboard::take_hold_key() {
    for (std::size_t i = 0; i < queued_.size(); ++i) {
        const std::uint8_t key = queued_[i];
        // With 0, 72, 32 queued and none scripted, 0 and 72 are passed over and 32 is taken from
        // index 2.
        if (key == 0) {
            ++i;  // an extended key: its scan code is no key of its own
            continue;
        }
        // Erasing only at or beyond scripted_left_ keeps that count correct.
        if (i < scripted_left_ || (key != hold_continue_key && key != hold_end_key)) continue;
        queued_.erase(queued_.begin() + static_cast<std::ptrdiff_t>(i));
        return key;
    }
    return 0;
}

}  // namespace host
