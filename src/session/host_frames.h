// The host's own frames on the program's line: the pen raised for a pause
// and put back after it, the stop frame when a command or the run ends
// early. Each is named as the host's, so that a device that goes in the
// middle of one is told about the frame it really cut off, and each is sent
// as carefully as the program sends its own: every idle turn of its waits
// is the run's (the signals, and a device that went holds the run at once,
// with no byte dropped and the clock standing still), a frame cut off goes
// again whole once the device is back, and a motion waits for its own
// answer under the program's time-outs, so that no answer is left over for
// the program's next motion.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "line/frame_feed.h"
#include "line/frame_in_flight.h"
#include "line/stop_frame.h"
#include "session/report.h"
#include "session/run_line.h"

namespace host {

class HostFrames {
public:
    // `feed`: the head of the link's observers, told of the host's frames
    // as of the program's.
    HostFrames(RunLine& line, FrameFeed& feed, FrameInFlight& in_flight, Report& report)
        : line_(line), feed_(feed), in_flight_(in_flight), report_(report) {}

    // Runs on every idle turn of a frame's waits (it may hold the run or
    // throw); set by the session.
    HostTurn on_turn;

    // The pen raised with the job's travel lift, its answer awaited.
    void pen_up();
    // The controller started as the program starts it (a plotter switched
    // on again since the job's frames went out).
    void start();
    // `count` steps of `command` with the pen up, its answer awaited.
    void travel(std::uint8_t command, std::int16_t count);
    // The pen set free again, with the settle pause the program's free
    // frame has; the pause follows the frame as it finally went.
    void pen_down();
    // The stop frame as a command ends early. A device that is away gets
    // it once it is back (send_owed()), and so does one that goes in the
    // middle of it.
    void stop();
    // The stop frame as the run ends: at once, whatever holds the run, and
    // never owed (nothing comes after it).
    void stop_at_end();
    // The stop frame owed since a command ended while the device was away,
    // sent now that it is back.
    void send_owed();
    bool stop_owed() const { return stop_owed_; }

private:
    // A motion of the host's named `name` for the operator, its answer awaited.
    void motion(const char* name, const wire::Frame& frame);

    RunLine& line_;
    FrameFeed& feed_;
    FrameInFlight& in_flight_;
    Report& report_;
    bool stop_owed_ = false;
};

}  // namespace host
