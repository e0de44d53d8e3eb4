/*
 * Waits for keys on the inner terminal while it is active, else on the web face, then appends the
 * pages' keys.
 */
#include "session/parts/paged_terminal.h"

namespace host {

KeyWait PagedTerminal::wait_keys(KeyBytes& keys, int timeout_ms) {
    const std::size_t before = keys.size();
    KeyWait wait = KeyWait::woken;
    if (inner_.active())
        wait = inner_.wait_keys(keys, timeout_ms);
    else if (timeout_ms != 0)
        web_.wait(timeout_ms);
    const KeyBytes pressed = web_.take_keys();
    keys.insert(keys.end(), pressed.begin(), pressed.end());
    if (keys.size() > before) {
        web_.key_taken();
        // Only woken turns into keys; another result of the terminal stands.
        if (wait == KeyWait::woken) wait = KeyWait::keys;
    }
    return wait;
}

}  // namespace host
