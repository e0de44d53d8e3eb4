// Watching a long run on the test machine: the frames it sends, tallied as
// they go so that the line's record stays small, its reply waits in ticks,
// and the descriptors it leaves open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/link_observer.h"
#include "test_machine.h"

namespace hardening {

// The frames the script line received, in the text form of frames.h
// ("F 28", "free").
// While installed, every idle turn moves the line's record into the tally.
class FrameTally {
public:
    explicit FrameTally(test::TestMachine& tm, std::size_t keep = 4000);
    ~FrameTally();
    FrameTally(const FrameTally&) = delete;
    FrameTally& operator=(const FrameTally&) = delete;

    // Takes the whole frames the line holds; call once more after the run.
    void take();

    std::size_t total = 0;
    std::vector<std::string> first;  // the first `keep` frames
    std::deque<std::string> last;    // the last ten

private:
    test::TestMachine& tm_;
    std::size_t keep_;
};

// Every reply wait and the events of the link, in ticks.
class WaitLog : public pc::LinkObserver {
public:
    void byte_dropped(std::uint32_t, std::uint8_t) override { ++dropped; }
    void reply_timed_out(std::uint32_t) override { ++timeouts; }
    void reply_wait(std::uint32_t tick, bool waiting) override;

    std::vector<std::uint32_t> waits;  // how long each reply wait lasted
    std::size_t dropped = 0;
    std::size_t timeouts = 0;

private:
    std::uint32_t started_ = 0;
};

// How many waits lasted exactly `ticks`.
std::size_t waits_of(const std::vector<std::uint32_t>& waits, std::uint32_t ticks);

// The descriptors this process holds open.
std::size_t open_descriptors();

}  // namespace hardening
