// How often the status row may change: its counts and its time left move
// many times a second during a job, and every change costs terminal output,
// so a new text shows only once the last has stood for a while, unless the
// caller is about to wait (for keys) and the newest must show now.
#pragma once

#include <cstdint>
#include <string>

namespace host {

struct StatusThrottle {
    std::string shown;
    std::uint64_t shown_at_us = 0;
    bool any_shown = false;
};

// The text to show at `now_us` (any monotonic clock), given the newest.
const std::string& throttled_status(StatusThrottle& throttle, const std::string& newest, std::uint64_t now_us,
                                    bool must_show_newest);

}  // namespace host
