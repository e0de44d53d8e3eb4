// All the text a run gives its operator, through its channels: the status
// row (or the terminal's title) while a terminal shows the run, the
// standard error when headless and at the exit, and the trace. Nothing
// else of the session writes a word for the operator.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "outputs/trace_file.h"
#include "session/status_throttle.h"
#include "terminal/operator_terminal.h"

namespace host {

class Report {
public:
    // `now_tick`: the program's tick, for the trace's lines. `redraw`: shows
    // the newest on the terminal at once (nothing without one).
    Report(bool headless, std::ostream& errors, std::function<std::uint32_t()> now_tick,
           std::function<void()> redraw);

    // The trace, once it is open (nullptr without --trace).
    void set_trace(TraceFile* trace) { trace_ = trace; }

    // A line of the host's own in the trace ("paused by the operator").
    void trace(const std::string& text);
    // Writes out what the trace holds, so that it shows a hold at once.
    void flush_trace();
    // The last `bytes` offered of the frame under way never left the
    // machine (a device that went refused them), as the trace is to show.
    void trace_never_left(std::size_t bytes);
    // On the standard error when headless; a screen shows it otherwise
    // (the hold's notice on the status row).
    void headless(const std::string& text);
    // Tells the operator now (stderr when headless, else the status row or
    // title) and keeps it for the end.
    void tell(const std::string& text);
    // Tells the operator now, as `tell` does, what is no news at the end
    // (how a key works, what became of one); while a command runs it leads
    // the row for a few seconds, where a message follows the counts.
    void hint(const std::string& text);
    // Tells, as `tell` does, what holds of the job that ran last (its logs
    // left incomplete): it goes when the next job starts, from the row and
    // from what is said again at the end.
    void job_notice(const std::string& text);
    void job_started();
    // An output that could not be written: told once, and the exit status says so.
    void output_failed(const std::string& text);
    bool any_output_failed() const { return output_failed_; }
    // A line on the standard error whatever the run ("simulated run: ...").
    void line(const std::string& text);
    // At the exit of a run with a screen: what the status row showed is gone
    // with the terminal, so every message told is said again.
    void told_again();
    // The newest message told (empty before the first), and the program's
    // tick when it was.
    const std::string& newest() const { return alert_; }
    std::uint32_t newest_tick() const { return alert_tick_; }

    // What the terminal shows under the screen and over it now: `status`
    // (the link's counts) after the hold's `notice`, if any, and the newest
    // message told. The row changes at most every status_interval_us by
    // `now_us`, unless the caller is `about_to_wait` (for keys) or the run
    // is held, and the newest must show now.
    struct Shown {
        const std::string& status;
        std::string alert;
    };
    // Where the run stands, for the order of what is shown.
    struct Moment {
        bool at_menu = false;
        bool job_running = false;
        StatusRoom room = StatusRoom::row;  // where the terminal shows the status
    };
    Shown status_row(const std::string& status, const std::string& notice, std::uint64_t now_us,
                     bool about_to_wait, const Moment& moment);

private:
    bool headless_;
    std::ostream& errors_;
    std::function<std::uint32_t()> now_tick_;
    std::function<void()> redraw_;
    TraceFile* trace_ = nullptr;
    std::string alert_;  // the newest, shown to the operator until the end
    std::uint32_t alert_tick_ = 0;
    // The newest hint leads the row for hint_lead_us from its first showing.
    std::string hint_;
    bool hint_fresh_ = false;
    std::uint64_t hint_until_us_ = 0;
    std::vector<std::string> told_;  // every message told, once each, oldest first
    std::string job_notice_;         // the last job's, while it holds
    bool output_failed_ = false;
    StatusThrottle shown_;
};

// `text` as it fits an 80-column row: without its asides in parentheses,
// last first, while it is too long.
std::string fitted_to_row(std::string text);

// Reports a bad option or an unusable device on `errors`; the exit status for it.
int usage_error(std::ostream& errors, const std::string& message);

}  // namespace host
