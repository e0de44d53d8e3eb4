// The run's part in the job journal and its resume: where the journal is
// (the serial device's own in the state folder, --journal FILE, or none),
// the program's keys recorded and its own frames journalled as they go, and
// at start the journal of a job cut short offered for a resume (or resumed
// with --resume), with the refusals of one that cannot be.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dryrun/dry_run.h"
#include "journal/job_journal.h"
#include "journal/job_resume.h"
#include "journal/journal_lock.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "journal/key_record.h"
#include "line/frame_feed.h"
#include "pc/dos_file.h"
#include "pc/link_observer.h"
#include "process/environment.h"
#include "process/monotonic_time.h"
#include "session/parts/session_part.h"
#include "settings/options.h"
#include "terminal/operator_terminal.h"

namespace host {

// Passes every event on to `inner` unless it is shut: what must not hear
// of the frames a resume brings forward without sending them (the trace,
// which records the wire, and the reports, which told the program's
// messages on the first run).
class ObserverGate : public ForwardingWatch {
public:
    // `frames`: the same observer, when it watches frames.
    ObserverGate(pc::LinkObserver* events, FrameWatch* frames, std::function<bool()> shut)
        : ForwardingWatch(events, frames), shut_(std::move(shut)) {}

private:
    bool passes() const override { return !shut_(); }
    std::function<bool()> shut_;
};

// What the operator chose at the offer.
enum class ResumeChoice { start_as_usual, resume_in_place, resume_from_origin };

class JournalPart : public SessionPart {
public:
    // `tell` tells the operator (once each: a write that fails, a refusal);
    // `dry_run`, if any, tells the job's total.
    // `environment` names the state folder; the writer's syncs go by `time`.
    JournalPart(const Options& options, std::function<void(const std::string&)> tell, DryRun* dry_run,
                const Environment& environment, HostTime& time);

    // The run's pieces, once the session has them: the line (whose handing
    // on of bytes tells the journal when a frame has left), the host's
    // frames of a resume, the report, and the terminal and its drawing for
    // the offer.
    void set_up(RunContext& run, OperatorTerminal& terminal, std::function<void()> draw);

    // A data sync that is due, and the job's total once the dry run knows it.
    void tick() override;
    void frame_goes() override { job_journal_->frame_goes(); }

    // The journal's path, or empty when the run keeps none.
    const std::string& path() const { return path_; }
    // At the run's start (with --resume before the journal is read, else
    // once the line is ours), before anything is sent: the journal is held
    // for this run. Why the run cannot start: another program holds
    // it, or (with --resume) it cannot be written. A journal that cannot be
    // written is otherwise told at start(), and the run keeps none.
    std::string claim();
    // With --resume: why its job cannot be resumed, before anything is
    // opened or sent; empty when it can. `board_path` is the host file the
    // job reads.
    std::string resume_refusal(const std::string& board_path);
    // Without --resume: the job the journal offers to resume, if any (a
    // refusal is told and offers none).
    bool offers_resume(const std::string& board_path);
    // The offer's text for the status row or stderr.
    std::string offer_text() const;
    // Whether the offer waits for the operator's answer now.
    bool offering() const { return !offer_.empty(); }

    // The program's keyboard and observer: the keys recorded on their way
    // from `keyboard`, the program's events journalled on their way to `next`
    // (the head of a job's journal written from the line, the board given
    // to start() and the keys).
    pc::Keyboard* keyboard(pc::Keyboard* keyboard);
    pc::LinkObserver* observer(pc::LinkObserver* next);
    const KeyRecorder& keys() const { return keys_; }
    // An observer that hears nothing while the job is brought forward.
    FrameWatch* gated(pc::LinkObserver* inner);
    FrameWatch* gated(FrameWatch* inner);

    // Before the program runs: with --resume the job of the journal is
    // resumed, else one cut short is offered (headless, only told), and the
    // machine is set up to bring it forward if the operator takes it.
    // `board_path` is the host file the job reads; `host` gives the real
    // line, clock, keyboard and hooks, which take over from the resume.
    void start(pc::Machine& machine, const std::string& board_path, ResumeHost host);
    bool bringing_forward() const { return resume_ && resume_->bringing_forward(); }
    // The offer while it waits for the operator, or how far the job is
    // brought forward; empty otherwise.
    std::string notice() const;

    // The host's events.
    // The host ends the running command (not SessionPart::command_ended,
    // which hears of every command's end).
    void command_cut_short() { job_journal_->command_ended(); }
    void frame_goes_again() { job_journal_->frame_goes_again(); }
    void run_ends();

private:
    // What the journal's head says of the run when a job starts; false when
    // the board cannot be read (its job ends at once: nothing to resume).
    bool fill_head(JournalHead& head) const;
    // Whether the operator can answer the offer: keys come from a terminal
    // (or pages), else the run only tells it.
    bool asks() const { return terminal_ && terminal_->gives_keys(); }
    std::string refusal_for(const std::string& board_path);
    // Why the run keeps no journal, when it keeps none ("" for a simulated
    // plotter, which keeps one only where --journal says).
    std::string no_journal_reason() const;
    ResumeChoice ask();
    // The host's frames before the resumed job's next frame.
    void settle(const DoubtPlan& plan);
    // What the resume says once the program has taken it up, for the trace and stderr.
    std::string resumed_text() const;

    const Options& options_;
    std::function<void(const std::string&)> tell_;
    DryRun* dry_run_;
    std::string path_;
    std::string board_path_;  // the host file the board job reads, from start()
    std::string device_;
    bool in_state_folder_ = false;
    bool no_state_folder_ = false;
    JournalLock lock_;
    std::string unwritable_;  // why the journal cannot be kept, once claim() found it so
    std::unique_ptr<JournalWriter> writer_;
    std::optional<JobJournal> job_journal_;
    KeyRecorder keys_;
    JournalFile read_;
    bool read_done_ = false;
    std::optional<JobResume> resume_;
    ResumeChoice choice_ = ResumeChoice::start_as_usual;
    RunContext* run_ = nullptr;
    OperatorTerminal* terminal_ = nullptr;
    std::function<void()> draw_;
    std::string offer_;  // while it waits for the operator
    std::vector<std::unique_ptr<ObserverGate>> gates_;
};

}  // namespace host
