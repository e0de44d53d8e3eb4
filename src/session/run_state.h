// Where the run stands, in one value: whether a command of the operator's
// runs, what the operator has asked of it, and whether the host holds the
// run. The session moves it; its parts and the hold read it.
#pragma once

namespace host {

enum class RunState {
    // No command runs: the menu, and the start and exit frames.
    menu,
    // A command runs: a Space asks for a pause, an Esc does nothing.
    command,
    // A Space came while the command ran: it holds at the start of its next frame.
    pause_asked,
    // The command ends at the start of its next frame (Esc after a device
    // came back with the answer it had taken: the motion counts first).
    // Nothing more goes to the line meanwhile; a Space typed is taken and
    // ends with the command.
    ending,
    // The same, with a Space already taken.
    ending_pause_asked,
    // Held: the program makes no step and its clock stands still. Space
    // continues, Esc ends the command.
    held,
    // Held for something other than the operator (a device that is away):
    // only Esc ends it.
    held_waiting,
    // Held, and to go on at once as on a Space (a device back, with
    // --on-reconnect continue).
    going_on,
};

inline bool ending(RunState s) { return s == RunState::ending || s == RunState::ending_pause_asked; }

inline bool held(RunState s) {
    return s == RunState::held || s == RunState::held_waiting || s == RunState::going_on;
}

}  // namespace host
