// Timing of a 9600 baud line (10 bits a byte), for --baud-pace: bytes that
// reach us in a burst count as arriving one byte time apart, and each answer
// reaches the program only after its own byte time on the wire.
#pragma once

#include <cstdint>

#include "sim/byte_time.h"

namespace sim {

struct WirePace {
    bool on = false;
    std::uint64_t rx_last_us = 0;  // when the last received byte counts as in
    std::uint64_t tx_free_us = 0;  // when the line back is free again
};

// When a byte read at `now_us` counts as received.
std::uint64_t paced_rx_us(WirePace& pace, std::uint64_t now_us);
// When an answer that the controller has ready at `due_us` reaches the program.
std::uint64_t paced_tx_us(WirePace& pace, std::uint64_t due_us);

}  // namespace sim
