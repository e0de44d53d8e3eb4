#include "pc/host_turn.h"

#include "pc/machine.h"

namespace pc {

namespace {

// The host's turn may wait (a pause asked for, a hold): what the line holds
// back of the program's bytes goes out first.
void send_held() {
    if (SerialLine* line = machine().uart.line()) line->send_held();
}

}  // namespace

void frame_start_turn() {
    send_held();
    if (machine().on_frame_start) machine().on_frame_start();
}

void busy_turn() {
    send_held();
    if (machine().on_busy) machine().on_busy();
}

CommandScope::CommandScope() { ++machine().commands_running; }

CommandScope::~CommandScope() { --machine().commands_running; }

}  // namespace pc
