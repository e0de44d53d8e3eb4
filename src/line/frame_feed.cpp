/*
 * Passes the link's events down a chain of observers, with the bytes the program offers told
 * together with their frame. FrameFeed at the head puts each byte into its assembler and hands the
 * frame to the next watch. A ForwardingWatch sends events on while passes() holds, and an observer
 * that watches no frames gets the bare byte.
 */
#include "line/frame_feed.h"

namespace host {

void FrameWatch::byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) {
    tell_byte(*this, tick, frame);
    // An override of byte_offered that doesn't call this base gets neither the single-byte calls
    // nor frame_offered.
    if (frame.whole()) frame_offered(tick, frame);
}

void tell_byte(pc::LinkObserver& observer, std::uint32_t tick, const wire::OfferedFrame& frame) {
    if (frame.last_sent())
        observer.byte_sent(tick, frame.last_byte());
    else
        observer.byte_dropped(tick, frame.last_byte());
}

void ForwardingWatch::byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) {
    if (!events_ || !passes()) return;
    // Both pointers name the same observer when frames_ is set, so telling both would report the
    // byte twice.
    if (frames_)
        frames_->byte_offered(tick, frame);
    else
        tell_byte(*events_, tick, frame);
}

void ForwardingWatch::byte_received(std::uint32_t tick, std::uint8_t byte) {
    if (events_ && passes()) events_->byte_received(tick, byte);
}

void ForwardingWatch::reply_timed_out(std::uint32_t tick) {
    if (events_ && passes()) events_->reply_timed_out(tick);
}

void ForwardingWatch::reply_wait(std::uint32_t tick, bool waiting) {
    if (events_ && passes()) events_->reply_wait(tick, waiting);
}

void ForwardingWatch::pausing(std::uint32_t tick, bool paused) {
    if (events_ && passes()) events_->pausing(tick, paused);
}

void ForwardingWatch::job(std::uint32_t tick, bool running) {
    if (events_ && passes()) events_->job(tick, running);
}

void ForwardingWatch::board_changed(std::uint32_t tick) {
    if (events_ && passes()) events_->board_changed(tick);
}

void ForwardingWatch::frame_given_up(std::uint32_t tick) {
    if (events_ && passes()) events_->frame_given_up(tick);
}

void ForwardingWatch::message(std::uint32_t tick, const char* text) {
    if (events_ && passes()) events_->message(tick, text);
}

void FrameFeed::offer(std::uint32_t tick, std::uint8_t byte, bool sent) {
    // The assembler goes first: tell_byte reads the byte and whether it was sent from the frame's
    // last entry.
    assembler_.offer(byte, sent);
    next_.byte_offered(tick, assembler_.frame());
}

void FrameFeed::frame_given_up(std::uint32_t tick) {
    // Restarted before the event goes on, so an observer hearing it finds the next byte already
    // set to start a frame.
    assembler_.restart();
    ForwardingWatch::frame_given_up(tick);
}

}  // namespace host
