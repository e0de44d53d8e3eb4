#include "pc/clock.h"

namespace pc {

// 18.2 ticks a second: tick = floor(us * 182 / 10^7).
std::uint64_t full_ticks_at(std::uint64_t us) {
    return us / 10'000'000 * 182 + (us % 10'000'000) * 182 / 10'000'000;
}

std::uint32_t ticks_at(std::uint64_t us) { return static_cast<std::uint32_t>(full_ticks_at(us)); }

std::uint64_t tick_start_us(std::uint64_t tick) {
    // The smallest us with floor(us * 182 / 10^7) >= tick.
    return (tick / 182) * 10'000'000 + ((tick % 182) * 10'000'000 + 181) / 182;
}

}  // namespace pc
