/*
 * Judges what became of the frame in flight when the line was lost, and words the result.
 * assess_lost_frame() compares the frame's bytes with what was left unsent and picks the recovery.
 * The text functions work from that LostFrame alone, to tell the loss, the plan and what was done.
 */
#include "host/lost_frame.h"

#include "sim/frame_decoder.h"

namespace host {

namespace {

// frame_name() views a whole plotter frame as a span of the simulator's frame size, so the two
// must agree.
static_assert(plotter::frame_size == sim::frame_size);

// A partial frame is described from its head only; one that yields no description keeps the bare
// number.
std::string frame_name(const FrameInFlight& f) {
    std::string name = "frame " + std::to_string(f.number()) + (f.in_job() ? " of the job" : "");
    const std::string decoded = f.whole() ? sim::describe_frame(std::span<const std::uint8_t, sim::frame_size>(
                                                f.bytes().data(), sim::frame_size))
                                          : sim::describe_frame_head(f.bytes());
    return decoded.empty() ? name : name + " (" + decoded + ")";
}

std::string bytes_text(std::size_t n) { return std::to_string(n) + " of " + std::to_string(plotter::frame_size) + " bytes"; }

}  // namespace

LostFrame assess_lost_frame(const FrameInFlight& f, const Departure& d, bool answer_in_line) {
    LostFrame lost;
    if (f.bytes().empty()) {
        lost.fate = "no frame was under way";
        return lost;
    }
    lost.frame = frame_name(f);
    // The unsent count is capped at the frame's size, or the unsigned subtraction would wrap. Of
    // 15 bytes, 4 unsent give 11 written and 20 unsent give 0.
    const std::size_t written = f.bytes().size() - std::min(d.unsent, f.bytes().size());
    if (!f.whole() || !d.all_left()) {
        lost.recovery = Recovery::resend;
        lost.resend.assign(f.bytes().begin(), f.bytes().end());
        // With every byte written, "cut off after 15 of 15 bytes" would puzzle the reader, so an
        // undrained queue is named as the reason.
        lost.fate = "was cut off after " + bytes_text(written) +
                    (written == f.bytes().size() && !d.queue_drained ? " (not all of them had left the machine)" : "");
        return lost;
    }
    if (f.awaiting_reply() && !answer_in_line) {
        lost.recovery = Recovery::take_answer;
        lost.fate = "had left whole; its answer is lost";
        return lost;
    }
    lost.fate = f.awaiting_reply() ? "had left whole and was answered" : "had left whole";
    return lost;
}

// Without a frame under way there is no name, and the fate stands alone as the sentence.
std::string loss_text(const LostFrame& lost) {
    return lost.frame.empty() ? lost.fate : lost.frame + " " + lost.fate;
}

std::string plan_text(const LostFrame& lost) {
    switch (lost.recovery) {
        case Recovery::resend:
            return lost.frame + " will be sent again from its first byte";
        case Recovery::take_answer:
            return "the answer to " + lost.frame + " will be taken as received";
        case Recovery::nothing:
            break;
    }
    return "nothing was in doubt";
}

std::string going_on_text(const LostFrame& lost) {
    switch (lost.recovery) {
        case Recovery::resend:
            return "going on: " + lost.frame + " sent again from its first byte";
        case Recovery::take_answer:
            return "going on: the answer to " + lost.frame + " taken as received";
        case Recovery::nothing:
            break;
    }
    return "going on";
}

}  // namespace host
