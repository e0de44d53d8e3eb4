#include "line/frame_in_flight.h"

namespace host {

void FrameInFlight::job(std::uint32_t, bool running) {
    if (running)
        job_first_ = frame_.number;
    else
        job_first_.reset();
}

}  // namespace host
