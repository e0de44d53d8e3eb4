// The program's clock on the host: the machine's clock (real or virtual)
// with the time taken out during which the program must not see time pass.
// While the host holds the run (a pause, a lost line) its reading stands
// still; the time the whole process was stopped (Ctrl-Z, SIGSTOP, a
// suspended machine) is taken out as well, so that no reply wait, time-out
// or pause of the program runs on meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "pc/clock.h"

namespace host {

class HeldClock : public pc::Clock {
public:
    // `continues` counts the times the process was continued after a stop
    // (host::continue_count on a real host). Once it moves, the whole gap
    // since the last reading is taken as stopped time: a stop cannot be
    // seen coming (SIGSTOP), and the program reads the clock at least once
    // a tick while it waits, so little else falls into that gap.
    HeldClock(std::unique_ptr<pc::Clock> inner, std::function<unsigned()> continues);

    std::uint64_t now_us() override;
    // While held, waits on the inner clock as long as the deadline is ahead
    // of the reading that stands still.
    bool wait_until(std::uint64_t deadline_us, int fd, short poll_events) override;
    // Runs ahead as the inner clock may; never while held, when the reading
    // stands still.
    bool run_ahead_to(std::uint64_t us) override;
    std::uint64_t ahead_us() override { return held() ? 0 : inner_->ahead_us(); }

    // From hold() to release() the reading stands still; holds may nest.
    void hold();
    void release();
    // Ends every hold at once: the run is ending from inside one (a signal),
    // and what it still sends (the stop frame) needs time to pass.
    void release_all();
    bool held() const { return holds_ > 0; }
    // The reading jumps forward to `us` (never back) and goes on from
    // there: a job brought forward on virtual time hands the clock over
    // at the time it reached.
    void skip_to(std::uint64_t us);

    // The clock underneath, which goes on while the run is held.
    pc::Clock& inner() { return *inner_; }
    // All the time taken out so far.
    std::uint64_t taken_out_us() const { return offset_; }

private:
    std::uint64_t raw_now();

    std::unique_ptr<pc::Clock> inner_;
    std::function<unsigned()> continues_;
    unsigned seen_continues_ = 0;
    std::uint64_t last_raw_ = 0;
    std::uint64_t offset_ = 0;  // raw time minus the program's time
    std::uint64_t stood_ = 0;   // the reading while held
    int holds_ = 0;
};

}  // namespace host
