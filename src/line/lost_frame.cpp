/*
 * Works out from the frame in flight and the device's departure what was lost, then words it for
 * the operator. assess_lost_frame() fills the LostFrame first; the text functions only read it,
 * and those about going on choose their wording by its recovery. An empty frame or brief_frame
 * tells them that no frame was under way.
 */
#include "line/lost_frame.h"

#include <algorithm>

#include "wire/describe.h"

namespace host {

namespace {

// The program's frames by their number, the host's own by their name.
std::string frame_label(const FrameInFlight& f) {
    if (!f.host_name().empty()) return "the host's " + f.host_name();
    return "frame " + std::to_string(f.number());
}

std::string frame_name(const FrameInFlight& f) {
    std::string name = frame_label(f) + (f.in_job() && f.host_name().empty() ? " of the job" : "");
    // The full decoding is given exactly frame_size bytes, so a frame that is not whole goes to
    // describe_head() instead.
    const std::string decoded = f.whole()
                                    ? wire::describe(wire::FrameBytes(f.bytes().data(), wire::frame_size))
                                    : wire::describe_head(f.bytes());
    return decoded.empty() ? name : name + " (" + decoded + ")";
}

std::string bytes_text(std::size_t n) {
    return std::to_string(n) + " of " + std::to_string(wire::frame_size) + " bytes";
}

}  // namespace

LostFrame assess_lost_frame(const FrameInFlight& f, const Departure& d, bool answer_in_line) {
    LostFrame lost;
    // Recovery keeps its default, nothing, and the frame texts stay empty, so loss_text() and
    // gone_notice() print the fate alone.
    if (f.bytes().empty()) {
        lost.fate = "no frame was under way";
        lost.brief_fate = lost.fate;
        return lost;
    }
    lost.frame = frame_name(f);
    lost.label = frame_label(f);
    lost.hosts = !f.host_name().empty();
    const std::string brief = wire::brief(f.bytes());
    lost.brief_frame = lost.label + (brief.empty() ? "" : " (" + brief + ")");
    // The min keeps the unsigned subtraction from wrapping if more bytes are unsent than this
    // frame holds. With 7 bytes offered and 2 unsent, written is 5.
    const std::size_t written = f.bytes().size() - std::min(d.unsent, f.bytes().size());
    // This comes before the question of an answer: a frame offered only in part, or one whose
    // bytes had not all left, is resent even if every byte offered was written.
    if (!f.whole() || !d.all_left()) {
        lost.recovery = Recovery::resend;
        lost.resend.assign(f.bytes().begin(), f.bytes().end());
        lost.fate =
            "was cut off after " + bytes_text(written) +
            (written == f.bytes().size() && !d.queue_drained ? " (not all of them had left the machine)"
                                                             : "");
        lost.brief_fate =
            "cut off at " + std::to_string(written) + "/" + std::to_string(wire::frame_size) + " bytes";
        return lost;
    }
    // With an answer byte still in the line, the waiting program can read that one, so recovery
    // stays nothing and no second answer is made up.
    if (f.awaiting_reply() && !answer_in_line) {
        lost.recovery = Recovery::take_answer;
        lost.fate = "had left whole; its answer is lost";
        lost.brief_fate = "left whole, answer lost";
        return lost;
    }
    lost.fate = f.awaiting_reply() ? "had left whole and was answered" : "had left whole";
    lost.brief_fate = f.awaiting_reply() ? "left whole, answered" : "left whole";
    return lost;
}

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

std::string gone_notice(const LostFrame& lost) {
    return "line gone: " +
           (lost.brief_frame.empty() ? lost.brief_fate : lost.brief_frame + " " + lost.brief_fate);
}

std::string back_notice(const LostFrame& lost) {
    // The label is empty when no frame was under way, but recovery is then nothing and the last
    // return does not use it.
    const std::string& frame = lost.label;
    switch (lost.recovery) {
        case Recovery::resend:
            return "line back: " + frame + " to be resent";
        case Recovery::take_answer:
            return "line back: " + frame + " as answered";
        case Recovery::nothing:
            break;
    }
    return "line back";
}

}  // namespace host
