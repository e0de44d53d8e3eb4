#include "session/link_fan_out.h"

namespace host {

void LinkFanOut::byte_sent(std::uint32_t tick, std::uint8_t byte) {
    for (pc::LinkObserver* o : observers_) o->byte_sent(tick, byte);
}

void LinkFanOut::byte_received(std::uint32_t tick, std::uint8_t byte) {
    for (pc::LinkObserver* o : observers_) o->byte_received(tick, byte);
}

void LinkFanOut::byte_dropped(std::uint32_t tick, std::uint8_t byte) {
    for (pc::LinkObserver* o : observers_) o->byte_dropped(tick, byte);
}

void LinkFanOut::reply_timed_out(std::uint32_t tick) {
    for (pc::LinkObserver* o : observers_) o->reply_timed_out(tick);
}

void LinkFanOut::reply_wait(std::uint32_t tick, bool waiting) {
    for (pc::LinkObserver* o : observers_) o->reply_wait(tick, waiting);
}

void LinkFanOut::pausing(std::uint32_t tick, bool paused) {
    for (pc::LinkObserver* o : observers_) o->pausing(tick, paused);
}

void LinkFanOut::job(std::uint32_t tick, bool running) {
    for (pc::LinkObserver* o : observers_) o->job(tick, running);
}

void LinkFanOut::board_changed(std::uint32_t tick) {
    for (pc::LinkObserver* o : observers_) o->board_changed(tick);
}

void LinkFanOut::frame_given_up(std::uint32_t tick) {
    for (pc::LinkObserver* o : observers_) o->frame_given_up(tick);
}

void LinkFanOut::message(std::uint32_t tick, const char* text) {
    for (pc::LinkObserver* o : observers_) o->message(tick, text);
}

}  // namespace host
