// A clock that only moves when the machine waits: each wait jumps straight
// to its deadline. Tests get exact tick counts in microseconds of real time;
// the host's --fast mode runs a whole job as fast as the CPU allows.
#pragma once

#include "pc/clock.h"

namespace pc {

class VirtualClock : public Clock {
public:
    std::uint64_t now_us() override { return now_; }
    std::uint64_t now() const { return now_; }
    bool wait_until(std::uint64_t deadline_us, int, short) override {
        if (deadline_us > now_) now_ = deadline_us;
        return false;
    }
    bool run_ahead_to(std::uint64_t us) override {
        wait_until(us, -1, 0);
        return true;
    }
    void advance_us(std::uint64_t us) { now_ += us; }

private:
    std::uint64_t now_ = 0;
};

}  // namespace pc
