// Several observers of the link behind the machine's one: each event goes
// to each of them in turn, in the order given. A frame watch among them
// hears of each byte with its frame; any other observer, of the byte alone.
#pragma once

#include <vector>

#include "line/frame_feed.h"

namespace host {

class LinkFanOut : public FrameWatch {
public:
    // Told after those added before it; a null one is left out.
    void add(pc::LinkObserver* observer) {
        if (observer) observers_.push_back({observer, nullptr});
    }
    void add(FrameWatch* watch) {
        if (watch) observers_.push_back({watch, watch});
    }

    void byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) override;
    void byte_received(std::uint32_t tick, std::uint8_t byte) override;
    void reply_timed_out(std::uint32_t tick) override;
    void reply_wait(std::uint32_t tick, bool waiting) override;
    void pausing(std::uint32_t tick, bool paused) override;
    void job(std::uint32_t tick, bool running) override;
    void board_changed(std::uint32_t tick) override;
    void frame_given_up(std::uint32_t tick) override;
    void message(std::uint32_t tick, const char* text) override;

protected:
    void clear() { observers_.clear(); }

private:
    struct Observer {
        pc::LinkObserver* events;
        FrameWatch* frames;  // the same one, when it watches frames
    };
    std::vector<Observer> observers_;
};

}  // namespace host
