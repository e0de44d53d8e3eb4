// How far past its end a 500 ms pause of the program wakes: the host's clock
// sleeping to the pause's deadline, against a plain poll() time-out of the
// same length (what the clock did before), in one run. Prints one line per
// way: the least, median and most overshoot in microseconds.
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "line/real_clock.h"

namespace {

constexpr std::uint64_t pause_us = 500'000;
constexpr int pauses = 9;

void report(const char* what, std::vector<double> over) {
    std::sort(over.begin(), over.end());
    std::printf("%s %.1f %.1f %.1f\n", what, over.front(), over[over.size() / 2], over.back());
}

}  // namespace

int main() {
    loop::EventLoop loop;
    host::RealClock clock(loop);
    std::vector<double> slept, polled;
    for (int i = 0; i < pauses; ++i) {
        const std::uint64_t deadline = clock.now_us() + pause_us;
        clock.wait_until(deadline, -1, 0);
        slept.push_back(static_cast<double>(clock.now_us() - deadline));
        const std::uint64_t start = clock.now_us();
        timespec timeout{0, static_cast<long>(pause_us * 1000)};
        ppoll(nullptr, 0, &timeout, nullptr);
        polled.push_back(static_cast<double>(clock.now_us() - start - pause_us));
    }
    report("clock", slept);
    report("poll", polled);
}
