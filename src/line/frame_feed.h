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

// The one list of the link's events passed on: every event goes on to the
// observer behind, as it came (a byte offered with its frame to a frame
// watch, as the byte alone to any other), while passes() says so. A watch
// that counts or gates derives from it, overrides what it acts on and
// calls the base to pass it on.
class ForwardingWatch : public FrameWatch {
public:
    // `frames`: the same observer as `events` when it watches frames, else
    // null; a null `events` hears nothing.
    ForwardingWatch(pc::LinkObserver* events, FrameWatch* frames) : events_(events), frames_(frames) {}
    explicit ForwardingWatch(FrameWatch* next) : ForwardingWatch(next, next) {}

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
    virtual bool passes() const { return true; }

private:
    pc::LinkObserver* events_;
    FrameWatch* frames_;
};

// The head of the host's observers: the bytes the program offers become
// bytes offered with their frame; every other event goes on to `next` as it
// came.
class FrameFeed : public ForwardingWatch {
public:
    explicit FrameFeed(FrameWatch& next) : ForwardingWatch(&next), next_(next) {}

    void byte_sent(std::uint32_t tick, std::uint8_t byte) override { offer(tick, byte, true); }
    void byte_dropped(std::uint32_t tick, std::uint8_t byte) override { offer(tick, byte, false); }
    // The next byte starts a frame.
    void frame_given_up(std::uint32_t tick) override;

    // Part of a frame has been offered; a frame of the host's now would land inside it.
    bool mid_frame() const { return assembler_.mid_frame(); }

private:
    void offer(std::uint32_t tick, std::uint8_t byte, bool sent);

    FrameWatch& next_;
    wire::FrameAssembler assembler_;
};

}  // namespace host
