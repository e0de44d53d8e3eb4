// The job history as the run keeps it: a line for each board job, written
// when the job ends, however it ends (finished, ended with Esc, by a signal,
// by the run's end with the device given up), and saying whether it was
// resumed and from which frame.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "journal/job_history.h"
#include "process/monotonic_time.h"
#include "session/parts/session_part.h"

namespace host {

class DryRun;

class HistoryPart final : public SessionPart {
public:
    // `device`: the line's name; `board`: the host file the job reads.
    HistoryPart(RunContext& run, DryRun* dry_run, HostTime& time, const std::string& path, std::string device,
                std::string board);

    void before_turn() override { look(); }
    void frame_start() override { look(); }
    void command_ended() override { look(); }

    // The running job is being ended: `how` ("Esc", "signal 15") is what
    // its line will say, with the frame it reached.
    void cut_short(const std::string& how);
    // The run ends: a job still open is written as cut short by it.
    void run_ends();

private:
    void look();
    void write(const std::string& ended);
    std::uint64_t job_frames() const;

    RunContext& run_;
    DryRun* dry_run_;
    HostTime& time_;
    HistoryWriter writer_;
    std::string device_;
    std::string board_;
    std::uint64_t jobs_seen_ = 0;
    bool open_ = false;
    HistoryEntry entry_;
    std::uint64_t started_us_ = 0;
    std::string ended_;
    std::uint64_t cut_frames_ = 0;  // the frames it had sent when it was cut short
};

}  // namespace host
