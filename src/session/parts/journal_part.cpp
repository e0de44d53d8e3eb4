#include "session/parts/journal_part.h"

#include <filesystem>
#include <optional>

#include "journal/board_digest.h"
#include "journal/journal_path.h"
#include "plotter/link.h"
#include "process/monotonic_time.h"
#include "process/timing.h"

namespace host {

namespace {

// A path that ends in a separator has no file name, so "boards/" is shown whole, while
// "boards/a.brd" is shown as "a.brd".
std::string board_name(const JournalHead& head) {
    const std::string name = std::filesystem::path(head.board_path).filename().string();
    return name.empty() ? head.board_path : name;
}

constexpr const char* nothing_to_resume = "nothing to resume";
// The status row's width.
constexpr std::size_t offer_columns = 80;

}  // namespace

// The line's name is what the journal's head says of the device: the path
// as the options give it, or "simulated". A simulated plotter, which loses
// its drawing with the program, keeps a journal only where --journal says.
JournalPart::JournalPart(const Options& options, std::function<void(const std::string&)> tell,
                         DryRun* dry_run, const Environment& environment, HostTime& time)
    : options_(options),
      tell_(std::move(tell)),
      dry_run_(dry_run),
      device_(options.simulate ? "simulated" : options.serial) {
    if (options.no_journal) {
    } else if (!options.journal.empty()) {
        path_ = options.journal;
    } else if (!options.simulate) {
        path_ = default_journal_path(options.serial, environment);
        in_state_folder_ = true;
        no_state_folder_ = path_.empty();
    }
    if (!path_.empty())
        writer_ = std::make_unique<JournalWriter>(path_, in_state_folder_, tell_,
                                                  [&time] { return time.now_us(); });
}

std::string JournalPart::claim() {
    if (path_.empty() || lock_.held()) return {};
    std::string error = lock_.take(path_, in_state_folder_);
    // What --resume read before is read again, now that no other program writes it.
    read_done_ = false;
    if (error.empty() || lock_.busy() || options_.resume) return error;
    unwritable_ = std::move(error);
    writer_.reset();
    return {};
}

std::string JournalPart::no_journal_reason() const {
    if (!unwritable_.empty()) return unwritable_;
    if (options_.no_journal) return "--no-journal keeps none";
    if (no_state_folder_)
        return "neither XDG_STATE_HOME nor HOME names a state folder for it (--journal FILE names a journal)";
    return {};
}

void JournalPart::run_ends() {
    job_journal_->run_ends();
    lock_.release();
}

void JournalPart::tick() {
    job_journal_->idle();
    if (dry_run_ && job_journal_->job_running() && dry_run_->poll() == DryRunState::done)
        job_journal_->job_total(dry_run_->estimate().frames);
}

std::string JournalPart::refusal_for(const std::string& board_path) {
    if (!read_done_) {
        read_ = read_journal(path_);
        read_done_ = true;
    }
    return host::resume_refusal(read_, path_, device_, board_path, options_.order);
}

std::string JournalPart::resume_refusal(const std::string& board_path) {
    if (std::string reason = no_journal_reason(); !reason.empty())
        return std::string(nothing_to_resume) + ": no job journal is kept: " + reason;
    if (path_.empty())
        return std::string(nothing_to_resume) +
               ": a simulated plotter keeps no journal unless --journal names one";
    if (std::string error = claim(); !error.empty()) return error;
    return refusal_for(board_path);
}

bool JournalPart::offers_resume(const std::string& board_path) {
    if (!writer_) return false;
    const std::string refusal = refusal_for(board_path);
    if (refusal.rfind(nothing_to_resume, 0) == 0) return false;
    if (!refusal.empty()) {
        tell_("no resume: " + refusal);
        return false;
    }
    return true;
}

// On the status row the offer fits 80 columns with all its choices: a
// long board name is cut short, never a choice.
std::string JournalPart::offer_text() const {
    const std::optional<std::uint64_t> doubt = frame_in_doubt(read_.tally, read_.same_boot);
    const std::string reached = frame_reached_text(read_);
    if (!asks()) {
        std::string text =
            "the job on " + board_name(read_.head) + " stopped at " + reached + " (journal " + path_ + "): ";
        if (doubt)
            return text + "frame " + std::to_string(*doubt) +
                   " is in doubt, so only --resume --from-origin resumes it (the pen brought to the job's "
                   "origin)";
        return text + "--resume resumes it, with --from-origin if the plotter was switched off since";
    }
    const std::string choices =
        doubt ? " is in doubt: O from origin, Esc start anew" : "? Space: yes  O: from origin  Esc: no";
    const std::string before = doubt ? " frame " + std::to_string(*doubt) : " at " + reached;
    std::string name = board_name(read_.head);
    const std::size_t room =
        offer_columns - std::string(doubt ? "job on" : "resume").size() - before.size() - choices.size() - 1;
    if (name.size() > room) name = name.substr(0, room > 3 ? room - 3 : 0) + "...";
    return std::string(doubt ? "job on " : "resume ") + name + before + choices;
}

pc::Keyboard* JournalPart::keyboard(pc::Keyboard* keyboard) {
    keys_.set_source(keyboard);
    return &keys_;
}

pc::LinkObserver* JournalPart::observer(pc::LinkObserver* next) {
    job_journal_.emplace(writer_.get(), next, [this](JournalHead& head) { return fill_head(head); });
    job_journal_->sync_each_frame(!options_.simulate);
    return &*job_journal_;
}

bool JournalPart::fill_head(JournalHead& head) const {
    head.device = run_->line.line->name();
    head.board_path = board_path_;
    head.keys = keys_.keys();
    head.order = options_.order;
    std::string error;
    return digest_file(head.board_path, head.board, error);
}

FrameWatch* JournalPart::gated(pc::LinkObserver* inner) {
    if (!inner) return nullptr;
    // Each gate has its own allocation, so the pointers handed out stay valid when gates_ grows. A
    // gate may be made before any resume exists: bringing_forward() is then false and the gate is
    // open.
    gates_.push_back(std::make_unique<ObserverGate>(inner, nullptr, [this] { return bringing_forward(); }));
    return gates_.back().get();
}

FrameWatch* JournalPart::gated(FrameWatch* inner) {
    if (!inner) return nullptr;
    gates_.push_back(std::make_unique<ObserverGate>(inner, inner, [this] { return bringing_forward(); }));
    return gates_.back().get();
}

void JournalPart::set_up(RunContext& run, OperatorTerminal& terminal, std::function<void()> draw) {
    run_ = &run;
    terminal_ = &terminal;
    draw_ = std::move(draw);
    // Without a JobJournal at this point the line is never connected to it, hence observer()
    // first.
    if (job_journal_) job_journal_->hear_line(*run.line.line);
}

void JournalPart::start(pc::Machine& machine, const std::string& board_path, ResumeHost host) {
    board_path_ = board_path;
    // Said once: a job cut short now could not be resumed.
    if (!options_.no_journal)
        if (std::string reason = no_journal_reason(); !reason.empty())
            tell_("no job journal is kept: " + reason);
    if (options_.resume) {
        choice_ = options_.from_origin ? ResumeChoice::resume_from_origin : ResumeChoice::resume_in_place;
    } else if (offers_resume(board_path)) {
        if (!asks())
            run_->report.headless(offer_text());
        else
            choice_ = ask();
    }
    if (choice_ == ResumeChoice::start_as_usual) return;
    const ResumeFrom from =
        choice_ == ResumeChoice::resume_from_origin ? ResumeFrom::origin : ResumeFrom::plotter_place;
    host.take_signals = [this] { run_->control.stop_if_signalled(); };
    host.settle = [this](const DoubtPlan& plan) { settle(plan); };
    host.draw = draw_;
    resume_.emplace(machine, *job_journal_, keys_, read_, from, std::move(host));
    resume_->begin();
}

std::string JournalPart::notice() const {
    if (!offer_.empty()) return offer_;
    return resume_ ? resume_->notice() : std::string();
}

// Space, O or Esc; the second byte of an extended key is no choice. A
// terminal that goes away ends the run as it does at the menu.
ResumeChoice JournalPart::ask() {
    offer_ = offer_text();
    for (;;) {
        draw_();
        KeyBytes typed;
        if (terminal_->wait_keys(typed, hold_turn_ms) == KeyWait::hangup) run_->control.hang_up();
        run_->control.stop_if_signalled();
        for (std::size_t i = 0; i < typed.size(); ++i) {
            const std::uint8_t key = typed[i];
            if (key == 0) {
                ++i;
                continue;
            }
            std::optional<ResumeChoice> choice;
            // A frame in doubt is never guessed: only the job's origin is sure.
            if (key == hold_continue_key && !frame_in_doubt(read_.tally, read_.same_boot))
                choice = ResumeChoice::resume_in_place;
            if (key == 'o' || key == 'O') choice = ResumeChoice::resume_from_origin;
            if (key == hold_end_key) choice = ResumeChoice::start_as_usual;
            if (!choice) continue;
            offer_.clear();
            return *choice;
        }
    }
}

// As after a pause: the pen raised with the job's own lift and put back
// with the free frame and its settle; from the origin, the controller is
// started as the program starts it and the pen travels raised. They are the
// host's frames of a running job: a device that goes in the middle of one
// holds the run as in the job, and Esc then ends the job.
void JournalPart::settle(const DoubtPlan& plan) {
    Report& report = run_->report;
    HostFrames& frames = run_->frames;
    report.trace(resumed_text());
    report.headless(resumed_text());
    run_->status.job_goes_on(pc::ticks_at(run_->line.clock->now_us()));
    if (run_->state == RunState::menu && job_journal_->job_running()) run_->state = RunState::command;
    auto travel = [&](std::optional<std::int16_t> steps, std::uint8_t ahead, std::uint8_t back) {
        if (!steps || *steps == 0) return;
        frames.travel(*steps > 0 ? ahead : back, static_cast<std::int16_t>(*steps > 0 ? *steps : -*steps));
    };
    if (plan.start_frame) {
        report.trace("host: the start frame, for a plotter switched on again");
        frames.start();
    }
    if (plan.lift) {
        report.trace("host: pen up before the job goes on");
        frames.pen_up();
    }
    if (plan.travel_x || plan.travel_y) report.trace("host: from the job's origin to where the job goes on");
    travel(plan.travel_x, plotter::right_command, plotter::left_command);
    travel(plan.travel_y, plotter::forward_command, plotter::back_command);
    if (plan.put_back) {
        report.trace("host: pen down where the job goes on");
        frames.pen_down();
    }
    report.flush_trace();
}

std::string JournalPart::resumed_text() const {
    std::string text = "resuming the job on " + board_name(read_.head) + " at " + frame_reached_text(read_) +
                       " (journal " + path_ + ")";
    if (choice_ == ResumeChoice::resume_from_origin) text += ", from the job's origin";
    if (read_.torn_bytes > 0)
        text += "; its last record was torn (" + std::to_string(read_.torn_bytes) +
                " bytes), so it goes from the last whole one";
    return text;
}

}  // namespace host
