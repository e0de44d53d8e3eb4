// The operator's pause: asked with Space while a command runs, taken at the
// start of the command's next frame. The pen is raised if it was down, the
// run held until Space continues it (the pen put back, with the settle
// pause of the free frame, before the command goes on) or Esc ends the
// command.
#pragma once

#include "session/parts/session_part.h"

namespace host {

class DeviceHold;

class Pause : public SessionPart {
public:
    // `device`: the serial device's hold, which watches it during the pause
    // and waits for it before the pen goes down on it; none on the
    // simulated plotter.
    Pause(RunContext& run, DeviceHold* device) : run_(run), device_(device) {}

    void frame_start() override;

private:
    void hold();

    RunContext& run_;
    DeviceHold* device_;
};

}  // namespace host
