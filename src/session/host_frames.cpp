#include "session/host_frames.h"

#include <vector>

#include "board/steps.h"
#include "outputs/trace_file.h"
#include "plotter/link.h"
#include "wire/commands.h"
#include "wire/frame.h"

namespace host {

namespace {

// A frame written whole may still have been in the machine, not on the
// wire, when the device went with it.
bool left_whole(const RunLine& line) {
    return !line.device || line.device->presence() != Presence::gone || line.device->departure().all_left();
}

}  // namespace

// The name goes with the frame's first byte; a frame that never began
// leaves it to no other.
void HostFrames::motion(const char* name, const wire::Frame& frame) {
    in_flight_.next_is_hosts(name);
    send_host_motion(*line_.line, *line_.clock, &feed_, frame, on_turn);
    in_flight_.next_is_hosts({});
}

void HostFrames::pen_up() {
    motion("pen-up frame", wire::encode({wire::carriage_up, board::travel_lift, plotter::speed}));
}

void HostFrames::travel(std::uint8_t command, std::int16_t count) {
    motion("travel frame", wire::encode({command, count, plotter::speed}));
}

void HostFrames::start() {
    in_flight_.next_is_hosts("start frame");
    send_host_frame(*line_.line, *line_.clock, &feed_, wire::encode({wire::stop_start, wire::start_count, 0}),
                    on_turn);
    in_flight_.next_is_hosts({});
}

void HostFrames::pen_down() {
    in_flight_.next_is_hosts("pen-down frame");
    const bool sent = send_host_frame(*line_.line, *line_.clock, &feed_,
                                      wire::encode({wire::carriage_free, 0, 0}), on_turn);
    in_flight_.next_is_hosts({});
    if (sent) host_pause(*line_.clock, &feed_, plotter::free_pause_ms);
}

// No hold is made for it: it is what an end with Esc sends, and the device
// hold sends it on its own once the device is back.
void HostFrames::stop() {
    if (!line_.line->gone()) {
        in_flight_.next_is_hosts("stop frame");
        const bool sent = send_host_frame(*line_.line, *line_.clock, &feed_, stop_frame());
        in_flight_.next_is_hosts({});
        if (sent && left_whole(line_)) return;
    }
    stop_owed_ = true;
    report_.trace("host: the stop frame goes once the serial device is back");
}

void HostFrames::stop_at_end() {
    // A signal may come while the run is held; the stop frame's bytes take
    // their time on the wire all the same.
    line_.clock->release_all();
    in_flight_.next_is_hosts("stop frame");
    send_stop_frame(*line_.line, *line_.clock, &feed_);
    in_flight_.next_is_hosts({});
}

// A frame of the program's cut off before the device came back is resent
// from its first byte after this one, so the stop frame goes whole before
// it; while part of it is counted, the stop frame's bytes are not counted
// into it.
void HostFrames::send_owed() {
    if (!stop_owed_ || line_.line->gone()) return;
    const wire::Frame frame = stop_frame();
    bool sent = false;
    if (!feed_.mid_frame()) {
        report_.trace("host: the stop frame owed since the command ended");
        in_flight_.next_is_hosts("stop frame");
        sent = send_host_frame(*line_.line, *line_.clock, &feed_, frame);
        in_flight_.next_is_hosts({});
    } else {
        report_.trace("host: the stop frame owed since the command ended, sent " +
                      hex_bytes(std::vector<std::uint8_t>(frame.begin(), frame.end())));
        sent = send_host_bytes(*line_.line, *line_.clock, nullptr, frame);
    }
    // A device that goes again in the middle of it, or before all of it
    // had left, is owed it still.
    stop_owed_ = !sent || !left_whole(line_);
    if (stop_owed_) report_.trace("host: the stop frame goes once the serial device is back");
}

}  // namespace host
