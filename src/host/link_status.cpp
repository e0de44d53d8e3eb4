/*
 * Keeps running counts of the link's bytes, frames and time-outs from the observer events, passes
 * each event on once its own counts are updated, and words the counts for the status row.
 */
#include "host/link_status.h"

#include "sim/frame_decoder.h"

namespace host {

// Dropped bytes count like sent ones, so frame boundaries follow what the program offered even
// when bytes are lost. With 15-byte frames, bytes 15 and 30 each complete a frame.
void LinkStatus::offered() {
    ++counts_.bytes_offered;
    if (counts_.bytes_offered % sim::frame_size == 0) ++counts_.frames;
}

// After 31 bytes of 15-byte frames the remainder is 1, so a third frame is under way.
bool LinkStatus::mid_frame() const { return counts_.bytes_offered % sim::frame_size != 0; }

void LinkStatus::byte_sent(std::uint32_t tick, std::uint8_t byte) {
    offered();
    if (next_) next_->byte_sent(tick, byte);
}

void LinkStatus::byte_dropped(std::uint32_t tick, std::uint8_t byte) {
    offered();
    ++counts_.bytes_dropped;
    if (next_) next_->byte_dropped(tick, byte);
}

void LinkStatus::byte_received(std::uint32_t tick, std::uint8_t byte) {
    ++counts_.bytes_received;
    if (next_) next_->byte_received(tick, byte);
}

void LinkStatus::reply_timed_out(std::uint32_t tick) {
    ++counts_.timeouts;
    if (next_) next_->reply_timed_out(tick);
}

void LinkStatus::reply_wait(std::uint32_t tick, bool waiting) {
    counts_.waiting_reply = waiting;
    if (next_) next_->reply_wait(tick, waiting);
}

void LinkStatus::pausing(std::uint32_t tick, bool paused) {
    counts_.pausing = paused;
    if (next_) next_->pausing(tick, paused);
}

// The first state that holds wins: a gone device hides a wait, and a wait hides a pause.
std::string status_text(const std::string& line_name, const LinkCounts& c, bool line_gone) {
    std::string state = line_gone         ? "DEVICE GONE"
                        : c.waiting_reply ? "waiting for reply"
                        : c.pausing       ? "pause"
                                          : "ready";
    std::string text =
        line_name + "  frames " + std::to_string(c.frames) + "  time-outs " + std::to_string(c.timeouts);
    if (c.bytes_dropped) text += "  dropped bytes " + std::to_string(c.bytes_dropped);
    return text + "  " + state;
}

}  // namespace host
