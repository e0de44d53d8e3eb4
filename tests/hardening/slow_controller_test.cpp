// A simulated controller set to an absurdly slow step rate: motions that
// would end beyond the end of its clock are answered at its end, never
// before the motions ahead of them.
#include <gtest/gtest.h>

#include <limits>

#include "frames.h"
#include "sim/controller.h"

namespace hardening {
namespace {

constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

// Each motion takes the longest the controller counts, 10^18 us: eighteen
// of them fit in 64 bits of microseconds, the nineteenth does not.
TEST(SlowController, MotionsBeyondTheClockAreAnsweredInOrderAtItsEnd) {
    sim::Settings settings;
    settings.step_rate = 1e-300;
    sim::Controller controller(settings);
    for (int motion = 0; motion < 19; ++motion)
        for (std::uint8_t byte : frames::encode("F 1")) controller.receive(byte, 0);
    std::uint64_t previous = 0;
    int answered = 0;
    while (controller.reply_ready(never - 1)) {
        const std::uint64_t due = controller.next_reply_us();
        EXPECT_GE(due, previous);
        previous = due;
        controller.take_reply();
        ++answered;
    }
    EXPECT_EQ(answered, 19);
    EXPECT_EQ(previous, never - 1);
}

}  // namespace
}  // namespace hardening
