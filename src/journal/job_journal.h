// The journal of the program's board job as it runs: it stands in front of
// the host's observers of the link and hears only what the program itself
// does (the host's own frames go past it), counts the program's bytes and
// the job's frames, and writes a record as each job frame may go (durable
// before any byte of it is handed on: synced as the frame before it leaves,
// while the plotter runs that one), as it goes, as it leaves whole and as
// it is answered, so that at most one frame is ever in doubt. A frame has left whole once the line has handed
// its last byte on to the device: a line that paces its bytes may still hold the last few when the program
// has offered them all, and a process killed then never sends them. It also keeps where the operator ended a
// command, which the head of a later job needs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "line/host_line.h"
#include "pc/link_observer.h"
#include "wire/frame_assembler.h"

namespace host {

class JobJournal : public pc::LinkObserver {
public:
    // `fill_head` fills in what the host knows of the run when a job starts
    // (the device, the board and its digest, the keys read); false when no
    // journal is to be kept for this job. `writer` may be null (no journal):
    // the counts are kept all the same. Events are passed on to `next`.
    JobJournal(JournalWriter* writer, pc::LinkObserver* next, std::function<bool(JournalHead&)> fill_head);

    void byte_sent(std::uint32_t tick, std::uint8_t byte) override;
    void byte_received(std::uint32_t tick, std::uint8_t byte) override;
    void byte_dropped(std::uint32_t tick, std::uint8_t byte) override;
    void reply_timed_out(std::uint32_t tick) override;
    void reply_wait(std::uint32_t tick, bool waiting) override;
    void pausing(std::uint32_t tick, bool paused) override;
    void job(std::uint32_t tick, bool running) override;
    void board_changed(std::uint32_t tick) override;
    void frame_given_up(std::uint32_t tick) override;
    void message(std::uint32_t tick, const char* text) override;

    // The host ends the running command here (CommandAborted follows): the
    // point is kept, and whatever the program was waiting for is over.
    void command_ended();
    // The line the program's bytes go to; until one is given, each frame
    // is taken to have left as its last byte is offered.
    void hear_line(HostLine& line);
    // The frame last offered whole had not left after all (a vanished
    // device cut it off): the host is about to give it to the line again,
    // whole.
    void frame_goes_again();
    // The program's next frame goes to the line now: nothing holds it any
    // more. That it may go is durable first (the job waits for the disk if
    // the record made as the frame before it left is not), then that it goes.
    void frame_goes();
    // A simulated plotter goes down with the machine: its frames need no
    // data sync before they go.
    void sync_each_frame(bool on) { sync_each_frame_ = on; }
    // The job's total, once the dry run knows it.
    void job_total(std::uint64_t frames);
    // On idle turns: a data sync that is due.
    void idle();
    // The run ends: what is written is synced, the job left as it stands.
    void run_ends();

    // While a job is brought forward its journal is not written anew: the
    // job goes on in `journal` from where it stood (go_on()).
    void bring_forward() { bringing_forward_ = true; }
    void go_on(const JournalFile& journal);

    // The program's bytes offered since its start, sent or dropped.
    std::uint64_t bytes_offered() const { return bytes_; }
    std::uint64_t frames() const { return frames_; }
    bool job_running() const { return in_job_; }
    // The last job's frames offered so far (or in all, once it has ended).
    std::uint64_t job_frames() const { return frames_ - job_first_frame_; }
    std::uint64_t frames_before_job() const { return job_first_frame_; }
    bool job_ended_since_start() const { return job_ended_; }
    // Where the program stands, as a command ended here would be kept.
    CommandEnd point() const;
    const std::vector<CommandEnd>& command_ends() const { return ends_; }
    // The program's frame under way or last offered.
    const wire::OfferedFrame& last_frame() const { return frames_in_.frame(); }

private:
    void offered(std::uint8_t byte, bool sent);
    // The job frame whose last byte the line has just taken (or takes once
    // `still_to_take` more are given to it): recorded as sent once the line
    // has handed on what it holds by then.
    void frame_taken(std::size_t still_to_take = 0);
    void handed_on(std::size_t count);
    void mark_sent();
    bool writing() const { return writer_ && in_job_ && !bringing_forward_; }

    JournalWriter* writer_;
    pc::LinkObserver* next_;
    std::function<bool(JournalHead&)> fill_head_;
    wire::FrameAssembler frames_in_;
    std::uint64_t bytes_ = 0;
    std::uint64_t frames_ = 0;  // whole frames offered
    std::uint64_t job_first_frame_ = 0;
    bool in_job_ = false;
    bool job_ended_ = false;
    bool waiting_ = false;
    bool pausing_ = false;
    bool last_sent_open_ = false;  // the last whole job frame has no answer yet
    HostLine* line_ = nullptr;
    std::uint64_t handed_on_ = 0;  // bytes the line has handed on since heard
    // For each job frame taken whole and not yet handed on, the count
    // handed_on_ reaches with its last byte.
    std::deque<std::uint64_t> leaving_;
    bool last_taken_sent_ = false;  // the last job frame taken whole is recorded as sent
    bool total_written_ = false;
    bool next_may_go_ = false;  // the job's next frame may go, and the disk has it
    bool sync_each_frame_ = true;
    bool bringing_forward_ = false;
    std::vector<CommandEnd> ends_;
};

}  // namespace host
