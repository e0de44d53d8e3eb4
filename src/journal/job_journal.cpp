#include "journal/job_journal.h"

#include "plotter/link.h"
#include "wire/frame.h"

namespace host {

JobJournal::JobJournal(JournalWriter* writer, pc::LinkObserver* next,
                       std::function<bool(JournalHead&)> fill_head)
    : writer_(writer), next_(next), fill_head_(std::move(fill_head)) {}

void JobJournal::hear_line(HostLine& line) {
    line_ = &line;
    line.on_handed_on = [this](std::size_t count) { handed_on(count); };
    line.on_held_lost = [this] { leaving_.clear(); };
}

void JobJournal::offered(std::uint8_t byte, bool sent) {
    ++bytes_;
    if (!frames_in_.offer(byte, sent)) return;
    ++frames_;
    if (writing()) frame_taken();
}

void JobJournal::frame_taken(std::size_t still_to_take) {
    const std::size_t held = (line_ ? line_->bytes_held() : 0) + still_to_take;
    last_taken_sent_ = held == 0 && leaving_.empty();
    if (last_taken_sent_)
        mark_sent();
    else
        leaving_.push_back(handed_on_ + held);
}

void JobJournal::handed_on(std::size_t count) {
    handed_on_ += count;
    while (!leaving_.empty() && leaving_.front() <= handed_on_) {
        leaving_.pop_front();
        last_taken_sent_ = leaving_.empty();
        if (writing()) mark_sent();
    }
}

// The next frame may go as soon as this one has left: the sync overlaps
// this frame's motion and its reply wait.
void JobJournal::mark_sent() {
    writer_->mark(JournalMark::sent);
    last_sent_open_ = true;
    writer_->mark(JournalMark::may_go);
    if (sync_each_frame_) writer_->durable();
    next_may_go_ = true;
}

void JobJournal::frame_goes() {
    if (!writing()) return;
    if (!next_may_go_) {
        writer_->mark(JournalMark::may_go);
        if (sync_each_frame_) writer_->durable();
    }
    writer_->mark(JournalMark::goes);
    next_may_go_ = false;
}

void JobJournal::byte_sent(std::uint32_t tick, std::uint8_t byte) {
    offered(byte, true);
    if (next_) next_->byte_sent(tick, byte);
}

// A byte the line would not take never left; but the program went on past
// its frame as if it had, and so does a resume.
void JobJournal::byte_dropped(std::uint32_t tick, std::uint8_t byte) {
    offered(byte, false);
    if (next_) next_->byte_dropped(tick, byte);
}

void JobJournal::byte_received(std::uint32_t tick, std::uint8_t byte) {
    if (waiting_ && last_sent_open_ && writing()) {
        writer_->mark(JournalMark::answered);
        last_sent_open_ = false;
    }
    if (next_) next_->byte_received(tick, byte);
}

void JobJournal::reply_timed_out(std::uint32_t tick) {
    if (next_) next_->reply_timed_out(tick);
}

void JobJournal::reply_wait(std::uint32_t tick, bool waiting) {
    waiting_ = waiting;
    if (next_) next_->reply_wait(tick, waiting);
}

void JobJournal::pausing(std::uint32_t tick, bool paused) {
    pausing_ = paused;
    if (next_) next_->pausing(tick, paused);
}

void JobJournal::job(std::uint32_t tick, bool running) {
    in_job_ = running;
    last_sent_open_ = false;
    next_may_go_ = false;
    leaving_.clear();
    if (running) {
        job_first_frame_ = frames_;
        total_written_ = false;
        JournalHead head;
        if (writer_ && !bringing_forward_ && fill_head_(head)) {
            head.command_ends = ends_;
            head.frames_before_job = frames_;
            head.start_x = plotter::pos_x;
            head.start_y = plotter::pos_y;
            writer_->begin(head);
        }
    } else {
        job_ended_ = true;
        if (writer_ && !bringing_forward_) writer_->finish();
    }
    if (next_) next_->job(tick, running);
}

void JobJournal::board_changed(std::uint32_t tick) {
    if (next_) next_->board_changed(tick);
}

void JobJournal::frame_given_up(std::uint32_t tick) {
    frames_in_.restart();
    if (next_) next_->frame_given_up(tick);
}

void JobJournal::message(std::uint32_t tick, const char* text) {
    if (next_) next_->message(tick, text);
}

CommandEnd JobJournal::point() const {
    CommandEnd end{bytes_, CommandEndPoint::frame_start};
    if (frames_in_.mid_frame())
        end.at = CommandEndPoint::mid_frame;
    else if (waiting_)
        end.at = CommandEndPoint::reply_wait;
    else if (pausing_)
        end.at = CommandEndPoint::pause;
    return end;
}

// The command's frame under way is given up and its waits are over: the
// program never comes back to them.
void JobJournal::command_ended() {
    ends_.push_back(point());
    frames_in_.restart();
    waiting_ = false;
    pausing_ = false;
}

// Recorded as sent when it had been handed on (the device went with it in
// its own queue), it is taken back at once: a process killed before it has
// left again sends it again. Its bytes follow what the line holds now.
void JobJournal::frame_goes_again() {
    if (!writing()) return;
    if (last_taken_sent_) writer_->mark(JournalMark::recalled);
    last_sent_open_ = false;
    leaving_.clear();
    frame_taken(wire::frame_size);
}

void JobJournal::job_total(std::uint64_t frames) {
    if (total_written_ || !writing()) return;
    total_written_ = true;
    writer_->mark(JournalMark::total, static_cast<std::uint32_t>(frames));
}

void JobJournal::idle() {
    if (writer_) writer_->sync_if_due();
}

void JobJournal::run_ends() {
    if (writer_) writer_->close();
}

void JobJournal::go_on(const JournalFile& journal) {
    bringing_forward_ = false;
    if (!writer_) return;
    writer_->go_on(journal.whole_bytes, journal.tally.records, journal.same_boot);
    total_written_ = journal.tally.total.has_value();
    // The frame before is taken as answered.
    last_sent_open_ = false;
    next_may_go_ = false;
    if (!in_job_) writer_->finish();
}

}  // namespace host
