#include "journal/job_resume.h"

#include "pc/clock.h"
#include "plotter/link.h"
#include "process/monotonic_time.h"
#include "process/timing.h"
#include "wire/describe.h"

namespace host {

JobResume::JobResume(pc::Machine& machine, JobJournal& job_journal, KeyRecorder& keys, JournalFile journal,
                     ResumeFrom from, ResumeHost host)
    : m_(machine),
      job_journal_(job_journal),
      keys_(keys),
      journal_(std::move(journal)),
      from_(from),
      host_(std::move(host)),
      replay_(journal_.head.keys, [this] { return keys_ran_out(); }),
      done_(frames_done(journal_.tally, journal_.same_boot)),
      in_doubt_(frame_in_doubt(journal_.tally, journal_.same_boot)) {}

void JobResume::begin() {
    forward_ = true;
    m_.aside.begin();
    job_journal_.bring_forward();
    keys_.set_source(&replay_);
    m_.uart.attach(&line_);
    m_.clock = &clock_;
    m_.on_frame_start = [this] { frame_start(); };
    m_.on_idle = [this] { idle(); };
    m_.on_busy = [this] { busy(); };
    stall_for_next_end();
}

std::string JobResume::notice() const {
    if (!forward_) return {};
    std::string text = "bringing the job forward: frame ";
    text += std::to_string(job_journal_.job_running() ? job_journal_.job_frames() : 0);
    return text + " of " + std::to_string(done_);
}

// A command that ended inside a frame, in a reply wait or in a pause ends
// at an idle turn: the line stops once the program has offered as many bytes
// as it had then, so that the program waits there.
void JobResume::stall_for_next_end() {
    line_.end_stall();
    const auto& ends = journal_.head.command_ends;
    if (next_end_ < ends.size() && ends[next_end_].at != CommandEndPoint::frame_start)
        line_.stall_after(ends[next_end_].bytes_offered);
}

void JobResume::frame_start() {
    host_.take_signals();
    draw_now_and_then();
    const auto& ends = journal_.head.command_ends;
    if (next_end_ < ends.size() && ends[next_end_] == job_journal_.point()) end_command();
    if (!at_journal_job()) return;
    if (job_journal_.job_frames() < done_) return;
    if (looking_) refuse_frame_in_doubt();
    if (in_doubt_ && from_ == ResumeFrom::plotter_place) return look_at_frame_in_doubt();
    take_over();
    if (host_.on_frame_start) host_.on_frame_start();
}

void JobResume::idle() {
    host_.take_signals();
    const auto& ends = journal_.head.command_ends;
    if (!line_.stalled()) return;
    if (next_end_ < ends.size() && ends[next_end_] == job_journal_.point()) end_command();
    fail("the program waits where the journal has no command ended");
}

void JobResume::busy() {
    host_.take_signals();
    draw_now_and_then();
}

// As the host ended it: what was under way is given up, and the program
// goes back to its menu.
void JobResume::end_command() {
    const CommandEnd end = job_journal_.point();
    const std::uint32_t tick = pc::ticks_at(clock_.now_us());
    pc::LinkObserver* observer = m_.observer;
    job_journal_.command_ended();
    if (observer) {
        if (end.at == CommandEndPoint::mid_frame) observer->frame_given_up(tick);
        if (end.at == CommandEndPoint::reply_wait) observer->reply_wait(tick, false);
        if (end.at == CommandEndPoint::pause) observer->pausing(tick, false);
    }
    line_.drop_answers();
    line_.restart_frame();
    ++next_end_;
    stall_for_next_end();
    throw pc::CommandAborted{};
}

// Whether the program runs the journal's job: an earlier job of the run is
// brought forward whole, as the program ran it; at the job's first frame
// the program must stand where it stood then.
bool JobResume::at_journal_job() {
    if (!job_journal_.job_running() || job_journal_.frames_before_job() < journal_.head.frames_before_job)
        return false;
    check_job_start();
    return true;
}

void JobResume::check_job_start() {
    if (job_checked_) return;
    job_checked_ = true;
    const JournalHead& h = journal_.head;
    if (job_journal_.frames_before_job() != h.frames_before_job)
        fail("the job starts after " + std::to_string(job_journal_.frames_before_job()) +
             " frames of the program's, not after " + std::to_string(h.frames_before_job));
    if (plotter::pos_x != h.start_x || plotter::pos_y != h.start_y)
        fail("the job starts at X " + std::to_string(plotter::pos_x) + " Y " +
             std::to_string(plotter::pos_y) + ", not at X " + std::to_string(h.start_x) + " Y " +
             std::to_string(h.start_y));
}

// Nothing of the job has gone to the plotter, and the files the program
// wrote again are removed: the operator's files stay as they were.
void JobResume::fail(const std::string& reason) {
    m_.aside.drop();
    throw ResumeFailed{reason};
}

// Every key of the journal is read: only a job that has ended since, at the
// frame the journal reached, hands over here; the next key is the real one.
std::uint8_t JobResume::keys_ran_out() {
    if (!forward_) return host_.keyboard->read();
    if (!job_journal_.job_ended_since_start() ||
        job_journal_.frames_before_job() < journal_.head.frames_before_job)
        fail("the keys of the journal do not bring the program to its job");
    check_job_start();
    if (looking_) refuse_frame_in_doubt();
    if (job_journal_.job_frames() != done_)
        fail("the job came out " + std::to_string(job_journal_.job_frames()) + " frames long, but " +
             std::to_string(done_) + " of it had left");
    take_over();
    return host_.keyboard->read();
}

void JobResume::take_over() {
    if (std::string error; !m_.aside.keep(error)) fail(error);
    forward_ = false;
    const bool down = host_.pen_down && host_.pen_down();
    plan_ = DoubtPlan{};
    if (from_ == ResumeFrom::origin) {
        plan_.start_frame = true;
        plan_.lift = true;
        plan_.travel_x = static_cast<std::int16_t>(plotter::pos_x - journal_.head.start_x);
        plan_.travel_y = static_cast<std::int16_t>(plotter::pos_y - journal_.head.start_y);
    } else {
        plan_.lift = down;
    }
    plan_.put_back = down;
    host_.line->configure(m_.uart.settings());
    m_.uart.attach(host_.line);
    if (host_.skip_clock_to) host_.skip_clock_to(clock_.now_us());
    m_.clock = host_.clock;
    keys_.set_source(host_.keyboard);
    m_.on_idle = host_.on_idle;
    m_.on_frame_start = host_.on_frame_start;
    m_.on_busy = host_.on_busy;
    job_journal_.go_on(journal_);
    if (host_.settle) host_.settle(plan_);
}

void JobResume::look_at_frame_in_doubt() {
    looking_ = true;
    before_x_ = plotter::pos_x;
    before_y_ = plotter::pos_y;
}

// The program has run the frame in doubt: its decoding and the two places
// the pen may be.
void JobResume::refuse_frame_in_doubt() {
    const wire::OfferedFrame& frame = job_journal_.last_frame();
    const std::string what =
        frame.whole() ? wire::describe(wire::FrameBytes(frame.bytes)) : "a frame cut short";
    auto at = [](std::int16_t x, std::int16_t y) {
        return "X " + std::to_string(x) + " Y " + std::to_string(y);
    };
    fail("frame " + std::to_string(*in_doubt_) + " of the job (" + what +
         ") is in doubt: the journal cannot tell whether the plotter ran it; if it did the pen is at " +
         at(plotter::pos_x, plotter::pos_y) + ", if not at " + at(before_x_, before_y_) +
         ". Bring the pen to the job's origin and resume from there (--from-origin), which draws it again");
}

void JobResume::draw_now_and_then() {
    if (!host_.draw) return;
    const std::uint64_t now = monotonic_us();
    if (now - drawn_us_ < resume_draw_interval_us) return;
    drawn_us_ = now;
    host_.draw();
}

}  // namespace host
