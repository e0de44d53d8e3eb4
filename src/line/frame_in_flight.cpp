#include "line/frame_in_flight.h"

namespace host {

void FrameInFlight::offer(std::uint8_t byte) {
    if (held_ == plotter::frame_size) held_ = 0;
    if (held_ == 0) ++begun_;
    bytes_[held_++] = byte;
}

void FrameInFlight::job(std::uint32_t, bool running) {
    if (running)
        job_first_ = begun_;
    else
        job_first_.reset();
}

}  // namespace host
