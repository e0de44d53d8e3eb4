/*
 * Keeps the latest frame and its owner's name for when the device vanishes.
 */
#include "line/frame_in_flight.h"

namespace host {

void FrameInFlight::byte_offered(std::uint32_t, const wire::OfferedFrame& frame) {
    if (frame.held == 1) {
        host_name_ = std::move(next_host_name_);
        next_host_name_.clear();
    }
    frame_ = frame;
}

void FrameInFlight::job(std::uint32_t, bool running) {
    if (running)
        job_first_ = frame_.number;
    else
        job_first_.reset();
}

}  // namespace host
