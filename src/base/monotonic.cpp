/*
 * Folds the clock's seconds and nanoseconds into one count: 2 s and 5 ns give 2000000005.
 */
#include "base/monotonic.h"

#include <time.h>

namespace base {

std::uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000 + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace base
