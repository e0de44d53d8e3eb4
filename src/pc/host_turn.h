// Where the program gives the host a turn besides its idle waits: at the
// start of each frame (the one before has been answered or has timed out,
// and the pen position counts it), and now and then while it works without
// waiting (reading a large file), so that a signal is acted on at once.
#pragma once

namespace pc {

// Runs the machine's on_frame_start hook, if any. It may hold the run, end
// the command (CommandAborted) or the program (Halt).
void frame_start_turn();
// Runs the machine's on_busy hook, if any. It may end the program (Halt).
void busy_turn();

// While one lives, the program carries out a command the operator chose at
// its menu: the host may pause it at a frame and end it (CommandAborted).
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

}  // namespace pc
