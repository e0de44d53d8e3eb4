#include "session/parts/history_part.h"

#include "dryrun/dry_run.h"
#include "journal/board_digest.h"

namespace host {

HistoryPart::HistoryPart(RunContext& run, DryRun* dry_run, HostTime& time, const std::string& path,
                         std::string device, std::string board)
    : run_(run),
      dry_run_(dry_run),
      time_(time),
      writer_(path, [this](const std::string& text) { run_.report.tell(text); }),
      device_(std::move(device)),
      board_(std::move(board)) {}

std::uint64_t HistoryPart::job_frames() const {
    const LinkCounts& c = run_.status.counts();
    return c.frames - c.job_first_frame;
}

// A job is seen to start and to end in the link's counts; its board is
// read for the digest once, as it starts.
void HistoryPart::look() {
    const LinkCounts& c = run_.status.counts();
    if (c.jobs != jobs_seen_) {
        jobs_seen_ = c.jobs;
        open_ = true;
        ended_.clear();
        entry_ = HistoryEntry{};
        entry_.started = std::time(nullptr);
        entry_.board = board_;
        entry_.device = device_;
        BoardDigest digest{};
        std::string error;
        if (digest_file(board_, digest, error)) entry_.digest = digest_text(digest);
        started_us_ = time_.now_us();
    }
    // The dry run's total, taken while the job runs: it may be gone once
    // the job has ended.
    if (open_ && c.job_running && !entry_.total && dry_run_ && !dry_run_->in_child() &&
        dry_run_->poll() == DryRunState::done)
        entry_.total = dry_run_->estimate().frames;
    if (open_ && !c.job_running) write(ended_.empty() ? "finished" : ended_);
}

void HistoryPart::cut_short(const std::string& how) {
    if (!open_ || !run_.status.counts().job_running) return;
    cut_frames_ = job_frames();
    ended_ = how + " at frame " + std::to_string(cut_frames_);
}

void HistoryPart::run_ends() {
    if (!open_) return;
    if (ended_.empty()) {
        cut_frames_ = job_frames();
        const bool gone = run_.line.line && run_.line.line->gone();
        ended_ = std::string(gone ? "the device given up" : "the run ended") + " at frame " +
                 std::to_string(cut_frames_);
    }
    write(ended_);
}

void HistoryPart::write(const std::string& ended) {
    open_ = false;
    // A dry run's child runs the job again in simulated time: not a job.
    if (dry_run_ && dry_run_->in_child()) return;
    const LinkCounts& c = run_.status.counts();
    entry_.frames = ended_.empty() ? job_frames() : cut_frames_;
    if (ended == "finished" && !entry_.total) entry_.total = entry_.frames;
    entry_.took_ms = (time_.now_us() - started_us_) / 1000;
    entry_.ended = ended;
    if (c.pace_first_frame != c.job_first_frame)
        entry_.ended =
            "resumed from frame " + std::to_string(c.pace_first_frame - c.job_first_frame) + ", " + ended;
    writer_.append(entry_);
}

}  // namespace host
