// Several observers of the link behind the machine's one: each event goes
// to each of them in turn, in the order given.
#pragma once

#include <vector>

#include "pc/link_observer.h"

namespace host {

class LinkFanOut : public pc::LinkObserver {
public:
    // Told after those added before it; a null one is left out.
    void add(pc::LinkObserver* observer) {
        if (observer) observers_.push_back(observer);
    }

    void byte_sent(std::uint32_t tick, std::uint8_t byte) override;
    void byte_received(std::uint32_t tick, std::uint8_t byte) override;
    void byte_dropped(std::uint32_t tick, std::uint8_t byte) override;
    void reply_timed_out(std::uint32_t tick) override;
    void reply_wait(std::uint32_t tick, bool waiting) override;
    void pausing(std::uint32_t tick, bool paused) override;
    void job(std::uint32_t tick, bool running) override;
    void board_changed(std::uint32_t tick) override;
    void frame_given_up(std::uint32_t tick) override;
    void message(std::uint32_t tick, const char* text) override;

private:
    std::vector<pc::LinkObserver*> observers_;
};

}  // namespace host
