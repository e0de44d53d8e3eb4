// An observer of the link that hears only of the job's start and end, and
// hands them to a function the test sets.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/link_observer.h"

namespace test {

class JobHook : public pc::LinkObserver {
public:
    void byte_sent(std::uint32_t, std::uint8_t) override {}
    void byte_received(std::uint32_t, std::uint8_t) override {}
    void byte_dropped(std::uint32_t, std::uint8_t) override {}
    void reply_timed_out(std::uint32_t) override {}
    void job(std::uint32_t tick, bool running) override { on_job(tick, running); }

    std::function<void(std::uint32_t tick, bool running)> on_job = [](std::uint32_t, bool) {};
};

}  // namespace test
