// The run as its operator should know it, in one value: the link and what
// it is doing, the counts, the job's progress, whether the run is paused or
// held and why, where the plotter is, and the newest message told. The
// session keeps it up from its parts at each turn, and every face reads it:
// the status row, the title, the notice over the Linux console's last row,
// a part that publishes the run elsewhere (from its drawn() hook).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// What the link is doing, as the status row names it.
enum class LinkActivity { idle, plotting, awaiting_reply, pausing, held, gone };

// The plot job while it runs: frames sent and answered since it started,
// out of the total once the dry run knows it, with the time left.
struct JobProgress {
    std::uint64_t frames = 0;
    std::optional<std::uint64_t> total;
    std::optional<std::uint32_t> ticks_left;
    std::uint64_t answered = 0;
};

// The plotter's position in steps as the program keeps it, and its pen.
struct PlotterPosition {
    long x = 0;
    long y = 0;
    bool pen_down = false;
};

struct RunStatus {
    std::string link;  // the line's name: the device's path, or "simulated"
    LinkActivity activity = LinkActivity::idle;
    // Since the last board job started (before the first, since the run
    // started): every frame offered, the host's too, and every reply.
    std::uint64_t frames = 0;
    std::uint64_t replies = 0;
    std::uint64_t timeouts = 0;
    std::uint64_t dropped_bytes = 0;
    std::optional<JobProgress> job;  // while the board job runs
    bool at_menu = true;             // no command runs
    bool paused = false;             // the operator's pause holds the run
    bool held = false;               // the run is held (a pause, a device away)
    std::string notice;              // why it is held and what the keys do; a journal's offer
    PlotterPosition position;
    std::string message;             // the newest message told, shown until the end
    std::uint32_t message_tick = 0;  // the program's tick when it was told
};

// The status row's text of `status`: "/dev/ttyS1  frames 12  replies 11
// time-outs 1  awaiting reply"; during a job "simulated  frames 120/364
// 1:02 left  replies 119 ...". The notice and the message go beside it
// (Report::status_row).
std::string status_line(const RunStatus& status);
// What the link is doing, in the status row's words.
const char* activity_text(LinkActivity activity);

}  // namespace host
