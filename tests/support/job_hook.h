// An observer of the link that hears only of the job's start and end, and
// hands them to a function the test sets.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/link_observer.h"

namespace test {

class JobHook : public pc::LinkObserver {
public:
    void job(std::uint32_t tick, bool running) override { on_job(tick, running); }

    std::function<void(std::uint32_t tick, bool running)> on_job = [](std::uint32_t, bool) {};
};

}  // namespace test
