// A part of the session: a piece of the host's work around the program that
// the session calls at fixed points of the program's run. Each part
// overrides the points it acts at; the session calls every part at each
// point, in the order the parts were given to it.
//
// A part that also follows the link (frames sent and answered, a job's
// start and end) is a pc::LinkObserver too, attached to the session's
// LinkPipeline at a stage of its own.
#pragma once

#include <cstdint>

#include "line/frame_feed.h"
#include "line/frame_in_flight.h"
#include "session/host_frames.h"
#include "session/link_status.h"
#include "session/pen_watch.h"
#include "session/report.h"
#include "session/run_hold.h"
#include "session/run_line.h"
#include "session/run_state.h"
#include "session/run_status.h"

namespace host {

class SessionPart {
public:
    virtual ~SessionPart() = default;

    // An idle turn of the program or the start of its frame, before the
    // session's own turn (signals, keys): the part may hold the run here,
    // wherever the program is, a frame half sent too.
    virtual void before_turn() {}
    // The start of a frame of the program's, after the session's turn: no
    // byte of the frame has gone out. The part may hold the run, send frames
    // of the host's, or end the command.
    virtual void frame_start() {}
    // Every part has let the frame go: its first byte goes to the line next.
    virtual void frame_goes() {}
    // Once a tick of the program's waits: before the terminal is drawn, and
    // after.
    virtual void tick() {}
    virtual void after_tick() {}
    // A command has ended: the program is about to read a key at its menu.
    virtual void command_ended() {}
    // The menu's wait for a key has woken (in time for wait_ms(), or now
    // and then).
    virtual void menu_turn() {}
    // The terminal has just been drawn.
    virtual void drawn() {}
    // How long the menu's wait for a key may sleep before the part wants a
    // turn; -1 for as long as it likes.
    virtual int wait_ms() { return -1; }
};

// What a part may ask of the session that holds it.
class RunControl {
public:
    virtual ~RunControl() = default;
    // Ends the run if a stop signal has come (throws pc::Halt).
    virtual void stop_if_signalled() = 0;
    // Stops the plotter and ends the running command (throws pc::CommandAborted).
    [[noreturn]] virtual void end_command() = 0;
    // The terminal went away: the run ends as on SIGHUP (throws pc::Halt).
    [[noreturn]] virtual void hang_up() = 0;
    // The program's tick now.
    virtual std::uint32_t now_tick() const = 0;
};

// The pieces of the run the parts act on, all the session's.
struct RunContext {
    RunLine& line;
    // The head of the link's observers, which is told of the host's own
    // frames as of the program's.
    FrameFeed& feed;
    LinkStatus& status;
    const PenWatch& pen;
    const FrameInFlight& in_flight;
    RunState& state;
    RunHold& hold;
    Report& report;
    RunControl& control;
    HostFrames& frames;  // the host's own frames, sent as carefully as the program's
    // The run as the operator should know it, as of the last draw; a part
    // that shows the run elsewhere reads it (and the machine's 80x25 cells,
    // pc::machine().screen) in its drawn() hook.
    const RunStatus& run_status;
};

}  // namespace host
