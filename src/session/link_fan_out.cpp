/*
 * Passes each link event to the observers one after another, in the order they were added. Only an
 * offered byte has two routes; the other events go through `events`, which is set for both kinds
 * of observer. An observer must not add another while it is being told, since growing the vector
 * would invalidate the loop's iterators.
 */
#include "session/link_fan_out.h"

namespace host {

void LinkFanOut::byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) {
    for (const Observer& o : observers_) {
        // Set only for an observer added as a FrameWatch; a plain one is told through tell_byte
        // instead.
        if (o.frames)
            o.frames->byte_offered(tick, frame);
        else
            tell_byte(*o.events, tick, frame);
    }
}

void LinkFanOut::byte_received(std::uint32_t tick, std::uint8_t byte) {
    for (const Observer& o : observers_) o.events->byte_received(tick, byte);
}

void LinkFanOut::reply_timed_out(std::uint32_t tick) {
    for (const Observer& o : observers_) o.events->reply_timed_out(tick);
}

void LinkFanOut::reply_wait(std::uint32_t tick, bool waiting) {
    for (const Observer& o : observers_) o.events->reply_wait(tick, waiting);
}

void LinkFanOut::pausing(std::uint32_t tick, bool paused) {
    for (const Observer& o : observers_) o.events->pausing(tick, paused);
}

void LinkFanOut::job(std::uint32_t tick, bool running) {
    for (const Observer& o : observers_) o.events->job(tick, running);
}

void LinkFanOut::board_changed(std::uint32_t tick) {
    for (const Observer& o : observers_) o.events->board_changed(tick);
}

void LinkFanOut::frame_given_up(std::uint32_t tick) {
    for (const Observer& o : observers_) o.events->frame_given_up(tick);
}

void LinkFanOut::message(std::uint32_t tick, const char* text) {
    for (const Observer& o : observers_) o.events->message(tick, text);
}

}  // namespace host
