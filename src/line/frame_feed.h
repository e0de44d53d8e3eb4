// The program's frames told to the host's observers of the link by one
// assembler: the feed at their head finds the frames in the bytes the
// program offers the line, and every observer behind it that wants frames
// (a frame watch) hears of each byte with the frame it belongs to, instead
// of counting bytes of its own.
#pragma once

#include <cstdint>

#include "pc/link_observer.h"
#include "wire/frame_assembler.h"

namespace host {

class FrameWatch : public pc::LinkObserver {
public:
    // A byte offered to the line, with its frame as far as it has come (the
    // byte is its last). Unless overridden: told as byte_sent or
    // byte_dropped, then, once the frame is whole, as frame_offered.
    virtual void byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame);
    // The byte just told ended a frame: its 15 bytes, and which of them left.
    virtual void frame_offered(std::uint32_t /*tick*/, const wire::OfferedFrame& /*frame*/) {}
};

// Tells `observer` of the frame's last byte, as sent or as dropped.
void tell_byte(pc::LinkObserver& observer, std::uint32_t tick, const wire::OfferedFrame& frame);

// The head of the host's observers: every event goes on to `next` as it
// came, a byte offered with its frame.
class FrameFeed : public pc::LinkObserver {
public:
    explicit FrameFeed(FrameWatch& next) : next_(next) {}

    void byte_sent(std::uint32_t tick, std::uint8_t byte) override { offer(tick, byte, true); }
    void byte_dropped(std::uint32_t tick, std::uint8_t byte) override { offer(tick, byte, false); }
    // The next byte starts a frame.
    void frame_given_up(std::uint32_t tick) override;
    void byte_received(std::uint32_t tick, std::uint8_t byte) override { next_.byte_received(tick, byte); }
    void reply_timed_out(std::uint32_t tick) override { next_.reply_timed_out(tick); }
    void reply_wait(std::uint32_t tick, bool waiting) override { next_.reply_wait(tick, waiting); }
    void pausing(std::uint32_t tick, bool paused) override { next_.pausing(tick, paused); }
    void job(std::uint32_t tick, bool running) override { next_.job(tick, running); }
    void board_changed(std::uint32_t tick) override { next_.board_changed(tick); }
    void message(std::uint32_t tick, const char* text) override { next_.message(tick, text); }

    // Part of a frame has been offered; a frame of the host's now would land inside it.
    bool mid_frame() const { return frames_.mid_frame(); }

private:
    void offer(std::uint32_t tick, std::uint8_t byte, bool sent);

    FrameWatch& next_;
    wire::FrameAssembler frames_;
};

}  // namespace host
