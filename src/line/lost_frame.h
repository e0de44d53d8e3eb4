// What a serial device that went away may have taken with it, and what the
// host does about it once the device is back and the operator goes on: the
// frame it cut off is sent again whole, from its first byte; the answer to a
// frame that had left whole is taken as received; or nothing was in doubt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "line/device_line.h"
#include "line/frame_in_flight.h"

namespace host {

enum class Recovery { nothing, resend, take_answer };

struct LostFrame {
    Recovery recovery = Recovery::nothing;
    // What goes out again on continue: the frame's bytes the program had
    // offered, from the first (the program offers the rest itself).
    std::vector<std::uint8_t> resend;
    // "frame 57 of the job (carriage_right 40 speed 80)", "the host's
    // pen-up frame (carriage_up 10 speed 80)", "" for none.
    std::string frame;
    // "frame 57", "the host's pen-up frame": the frame without its decoding.
    std::string label;
    bool hosts = false;  // a frame of the host's own, not the program's
    // "had left whole; its answer is lost", "was cut off after 7 of 15 bytes" ...
    std::string fate;
    // The same, short enough for the status row: "frame 57 (R 40)",
    // "cut off at 7/15 bytes".
    std::string brief_frame;
    std::string brief_fate;
};

// `answer_in_line`: a byte the device read before it went is still there
// for the program, so the answer was not lost.
LostFrame assess_lost_frame(const FrameInFlight& in_flight, const Departure& departure, bool answer_in_line);

// What the operator is told when the device goes ("frame 5 of the job
// (carriage_right 40) was cut off after 6 of 15 bytes"), what Space will do
// once it is back, and what the trace says as the job goes on.
std::string loss_text(const LostFrame& lost);
std::string plan_text(const LostFrame& lost);
std::string going_on_text(const LostFrame& lost);
// The hold's notice on the status row: "line gone: frame 57 (R 40) cut off
// at 7/15 bytes", and once it is back "line back: frame 57 to be resent"
// ("the host's pen-up frame (up 10)" for a frame of the host's own).
std::string gone_notice(const LostFrame& lost);
std::string back_notice(const LostFrame& lost);

// The byte handed to the program for an answer the device took with it:
// the controller's answer (the program paces its frames by the answer and
// never looks at its value).
inline constexpr std::uint8_t taken_answer = 0x06;

}  // namespace host
