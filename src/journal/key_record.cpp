/*
 * Records each key as it is read, and replays a kept list in order.
 */
#include "journal/key_record.h"

namespace host {

std::uint8_t KeyRecorder::read() {
    const std::uint8_t byte = source_->read();
    keys_.push_back(byte);
    return byte;
}

std::uint8_t ReplayKeys::read() {
    if (next_ == keys_.size()) return ran_out_();
    return keys_[next_++];
}

}  // namespace host
