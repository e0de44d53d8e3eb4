/*
 * Puts each offered byte through one assembler and passes it on with its frame, which the default
 * watch turns back into plain byte and whole-frame events.
 */
#include "line/frame_feed.h"

namespace host {

void FrameWatch::byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) {
    tell_byte(*this, tick, frame);
    if (frame.whole()) frame_offered(tick, frame);
}

void tell_byte(pc::LinkObserver& observer, std::uint32_t tick, const wire::OfferedFrame& frame) {
    if (frame.last_sent())
        observer.byte_sent(tick, frame.last_byte());
    else
        observer.byte_dropped(tick, frame.last_byte());
}

void FrameFeed::offer(std::uint32_t tick, std::uint8_t byte, bool sent) {
    // The byte goes in first, since observers expect it as the frame's last.
    frames_.offer(byte, sent);
    next_.byte_offered(tick, frames_.frame());
}

void FrameFeed::frame_given_up(std::uint32_t tick) {
    frames_.restart();
    next_.frame_given_up(tick);
}

}  // namespace host
