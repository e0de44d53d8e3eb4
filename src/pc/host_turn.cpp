#include "pc/host_turn.h"

#include "pc/machine.h"

namespace pc {

void frame_start_turn() {
    if (machine().on_frame_start) machine().on_frame_start();
}

void busy_turn() {
    if (machine().on_busy) machine().on_busy();
}

CommandScope::CommandScope() { ++machine().commands_running; }

CommandScope::~CommandScope() { --machine().commands_running; }

}  // namespace pc
