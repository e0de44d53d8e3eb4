#include "sim/wire_pace.h"

#include <algorithm>

namespace sim {

std::uint64_t paced_rx_us(WirePace& pace, std::uint64_t now_us) {
    if (!pace.on) return now_us;
    // A byte is in once its last bit has crossed the line, and a burst
    // crosses it one byte after another.
    pace.rx_last_us = std::max(now_us, pace.rx_last_us) + byte_time_us;
    return pace.rx_last_us;
}

std::uint64_t paced_tx_us(WirePace& pace, std::uint64_t due_us) {
    if (!pace.on) return due_us;
    pace.tx_free_us = std::max(due_us, pace.tx_free_us) + byte_time_us;
    return pace.tx_free_us;
}

}  // namespace sim
