/*
 * Swaps the newest status text into the caller's StatusThrottle once the shown one is old enough
 * or the caller insists.
 */
#include "session/status_throttle.h"

#include "process/timing.h"

namespace host {

const std::string& throttled_status(StatusThrottle& t, const std::string& newest, std::uint64_t now_us,
                                    bool must_show_newest) {
    // An unchanged text keeps its old time, so the next change need not wait anew.
    if (newest == t.shown && t.any_shown) return t.shown;
    const bool stood_long_enough = !t.any_shown || now_us - t.shown_at_us >= status_interval_us;
    if (stood_long_enough || must_show_newest) {
        t.shown = newest;
        t.shown_at_us = now_us;
        t.any_shown = true;
    }
    return t.shown;
}

}  // namespace host
