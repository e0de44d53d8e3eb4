/*
 * Builds the status row's text from a RunStatus. The counts and the activity are put together
 * first; the link's name, though it stands in front, gets the width they leave.
 */
#include "session/run_status.h"

#include <algorithm>

#include "dryrun/job_estimate.h"
#include "pc/text_screen.h"

namespace host {

namespace {

std::string frames_text(const RunStatus& s) {
    if (!s.job) return "frames " + std::to_string(s.frames);
    const JobProgress& job = *s.job;
    // The optional is tested, not its value: an unknown total reads "12/?", while a total of 0
    // would show as 0.
    std::string text = "frames " + std::to_string(job.frames) + "/" +
                       (job.total ? std::to_string(*job.total) : std::string("?"));
    if (job.ticks_left) text += "  " + duration_text(*job.ticks_left) + " left";
    return text;
}

// A long device name gives way from its start, so that the counts and the
// state, which change, stay in view on an 80-column line.
std::string fitted_name(const std::string& name, std::size_t room) {
    constexpr std::size_t shortest = 8;
    const std::string ellipsis = "...";
    // The floor also keeps the subtraction below from wrapping; the row may then run past the
    // screen's width.
    room = std::max(room, shortest);
    if (name.size() <= room) return name;
    // With room 20, a 25-character name keeps its last 17 characters behind the dots.
    return ellipsis + name.substr(name.size() - (room - ellipsis.size()));
}

}  // namespace

const char* activity_text(LinkActivity activity) {
    switch (activity) {
        case LinkActivity::gone:
            return "DEVICE GONE";
        case LinkActivity::held:
            return "held";
        case LinkActivity::awaiting_reply:
            return "awaiting reply";
        case LinkActivity::pausing:
            return "pausing";
        case LinkActivity::plotting:
            return "plotting";
        case LinkActivity::idle:
            break;
    }
    return "idle";
}

std::string status_line(const RunStatus& s) {
    std::string rest = "  " + frames_text(s) + "  replies " + std::to_string(s.replies) + "  time-outs " +
                       std::to_string(s.timeouts);
    if (s.dropped_bytes) rest += "  dropped bytes " + std::to_string(s.dropped_bytes);
    rest += std::string("  ") + activity_text(s.activity);
    const auto width = static_cast<std::size_t>(pc::screen_cols);
    // Sizes are unsigned: without the test, a `rest` wider than the screen would wrap to a huge
    // room and leave the name uncut.
    const std::size_t room = rest.size() < width ? width - rest.size() : 0;
    return fitted_name(s.link, room) + rest;
}

}  // namespace host
