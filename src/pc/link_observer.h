// Watches what crosses the serial line, for a trace file or a status row.
// Every event does nothing unless a watcher overrides it.
#pragma once

#include <cstdint>

namespace pc {

class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    virtual void byte_sent(std::uint32_t /*tick*/, std::uint8_t /*byte*/) {}
    virtual void byte_received(std::uint32_t /*tick*/, std::uint8_t /*byte*/) {}
    // The transmitter stayed busy and the program gave up on this byte.
    virtual void byte_dropped(std::uint32_t /*tick*/, std::uint8_t /*byte*/) {}
    // The program stopped waiting for a reply.
    virtual void reply_timed_out(std::uint32_t /*tick*/) {}
    // The program started or ended waiting for a reply, or a pause.
    virtual void reply_wait(std::uint32_t, bool /*waiting*/) {}
    virtual void pausing(std::uint32_t, bool /*paused*/) {}
    // The program's long job started or ended.
    virtual void job(std::uint32_t, bool /*running*/) {}
    // The board file changed while the job read it; the job stopped there.
    virtual void board_changed(std::uint32_t) {}
    // The frame under way was given up part way (its command ended while
    // the device that cut it off was away): the next byte starts a frame.
    virtual void frame_given_up(std::uint32_t) {}
    // The program printed a message of its own (code page 866, as printed).
    virtual void message(std::uint32_t, const char* /*text*/) {}
};

}  // namespace pc
