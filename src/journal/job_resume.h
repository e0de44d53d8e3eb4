// Resuming a job that the program's end cut short. The program is run again
// from its start, in virtual time, on a line that answers at once and sends
// nothing to the plotter, with the keys its journal kept, and each command
// the operator ended is ended again at the same point; at the job's first
// frame that had not left whole (or at its end), the real line, clock and
// keyboard take over, the host settles the frame in doubt (the pen lifted
// and put back, or the travel from the job's origin), and the job goes on.
// A frame the journal cannot tell the fate of (frame_in_doubt) is never
// guessed: from the job's origin the job goes on at it, drawn again; in
// place the resume is refused, naming it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "journal/job_journal.h"
#include "journal/journal_reader.h"
#include "journal/key_record.h"
#include "line/instant_line.h"
#include "pc/machine.h"
#include "pc/virtual_clock.h"

namespace host {

// Where the plotter's pen is as the job goes on: where the plotter left it
// (it stayed on), or at the job's origin, where the operator brought it
// (the plotter was switched off and lost its place).
enum class ResumeFrom { plotter_place, origin };

// The host's frames before the job's next frame, sent on the real line.
struct DoubtPlan {
    bool start_frame = false;  // the controller was switched off: started as the program starts it
    bool lift = false;         // the pen raised first
    // From the origin, pen up: the steps along X and Y to where the job stands.
    std::optional<std::int16_t> travel_x;
    std::optional<std::int16_t> travel_y;
    bool put_back = false;  // the pen set down again, with its settle pause
};

// The program did not come out as the journal says: it cannot be resumed.
struct ResumeFailed {
    std::string reason;
};

// What the run gives the resume: the real line, clock and keyboard, and the
// host's hooks, all handed back at the take-over.
struct ResumeHost {
    pc::SerialLine* line = nullptr;
    pc::Clock* clock = nullptr;
    // Moves `clock` forward to the time the job was brought to.
    std::function<void(std::uint64_t us)> skip_clock_to;
    pc::Keyboard* keyboard = nullptr;
    std::function<void()> on_idle;
    std::function<void()> on_frame_start;
    std::function<void()> on_busy;
    // Looks at the process's signals; may end the run.
    std::function<void()> take_signals;
    // Whether the pen is on the paper, as the program's frames so far say.
    std::function<bool()> pen_down;
    // Sends the plan's frames on the real line.
    std::function<void(const DoubtPlan&)> settle;
    // A turn for the terminal, a few times a second while the job is brought forward.
    std::function<void()> draw;
};

class JobResume {
public:
    // `keys` reads through to the machine's keyboard and goes on recording;
    // `job_journal` is the machine's observer (in front of the host's).
    JobResume(pc::Machine& machine, JobJournal& job_journal, KeyRecorder& keys, JournalFile journal,
              ResumeFrom from, ResumeHost host);
    JobResume(const JobResume&) = delete;
    JobResume& operator=(const JobResume&) = delete;

    // Sets the machine up to bring the job forward; the program then runs.
    void begin();
    bool bringing_forward() const { return forward_; }
    // "bringing the job forward: frame 1200 of 5000", while it does.
    std::string notice() const;
    // The plan carried out at the take-over.
    const DoubtPlan& plan() const { return plan_; }

private:
    void frame_start();
    void idle();
    void busy();
    std::uint8_t keys_ran_out();
    bool at_journal_job();
    void check_job_start();
    [[noreturn]] void fail(const std::string& reason);
    [[noreturn]] void end_command();
    void stall_for_next_end();
    void take_over();
    // At the frame in doubt: the program runs it here, without the plotter,
    // so that the refusal can say what it is and where it leaves the pen.
    void look_at_frame_in_doubt();
    [[noreturn]] void refuse_frame_in_doubt();
    void draw_now_and_then();

    pc::Machine& m_;
    JobJournal& job_journal_;
    KeyRecorder& keys_;
    JournalFile journal_;
    ResumeFrom from_;
    ResumeHost host_;
    InstantLine line_;
    pc::VirtualClock clock_;
    ReplayKeys replay_;
    std::size_t next_end_ = 0;
    bool forward_ = false;
    bool job_checked_ = false;
    DoubtPlan plan_;
    std::uint64_t done_ = 0;  // the job's frames known done: the job goes on after them
    std::optional<std::uint64_t> in_doubt_;
    bool looking_ = false;  // the frame in doubt runs on the instant line
    std::int16_t before_x_ = 0, before_y_ = 0;
    std::uint64_t drawn_us_ = 0;
};

}  // namespace host
