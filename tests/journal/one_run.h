// The test machine that runs the program's job with a journal and stops
// it at one of its points, as a SIGKILL would, and resumes it from the
// journal on a second machine; what the plotter got and what the program
// left, to compare with an uninterrupted run.
#pragma once

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include "board/components.h"
#include "board/nets.h"
#include "board/plot_job.h"
#include "console/main_program.h"
#include "console/screen_save.h"
#include "frames.h"
#include "journal/job_resume.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "plotter/link.h"
#include "session/pen_watch.h"
#include "sim/controller.h"
#include "temp_dir.h"
#include "test_machine.h"

namespace one_run {

using Bytes = std::vector<std::uint8_t>;

enum Entry { forward = 2, right = 4, test_job = 10, exit_entry = 11 };

// A line that answers at once and keeps what it was sent.
class RecordingLine : public host::InstantLine {
public:
    void tx(std::uint8_t byte) override {
        sent.push_back(byte);
        InstantLine::tx(byte);
    }
    Bytes sent;
};

// Where the first run stops, as a SIGKILL would stop it, once the job has
// sent `frame` frames: before the next frame, in the reply wait of the next
// (a motion), in the first settle after a free frame from there on, or after
// 7 bytes of the next frame.
enum class StopAt { frame_start, reply_wait, settle, inside_frame };

struct Stop {
    const char* name;
    StopAt at;
    std::uint64_t frame;
};

// How the run ends the rails-forward jog before the job: not at all, at its
// frame's start, or after 7 bytes of it.
enum class JogEnd { none, frame_start, mid_frame };

struct Outcome {
    Bytes plotter;  // what the plotter received, over both runs
    std::string components_log, nets_log;
    std::vector<std::string> screen;
    std::int16_t x = 0, y = 0;
};

inline std::vector<std::string> screen_rows(const test::TestMachine& tm) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(tm.row_text(row));
    return rows;
}

class OneRun {
public:
    // `calls`: the journal writer's calls on its file.
    OneRun(const std::string& journal_path, JogEnd jog_end,
           host::JournalFileCalls calls = host::JournalFileCalls::system())
        : writer_(
              journal_path, false, [](const std::string& m) { ADD_FAILURE() << m; }, [] { return 0; },
              std::move(calls)),
          journal_(&writer_, &feed_, [this](host::JournalHead& h) { return fill(h); }),
          jog_end_(jog_end) {
        plotter::pos_x = plotter::pos_y = 0;
        tm.machine.drives.redirect(board::board_file, board_path());
        tm.machine.uart.attach(&line);
        tm.machine.keyboard = &keys_;
        tm.machine.observer = &journal_;
        tm.machine.on_frame_start = [this] { frame_start(); };
        tm.machine.on_idle = [this] { idle(); };
    }
    ~OneRun() { console::restore_under(console::menu_window); }

    static std::string board_path() { return std::string(PLOTTER_EXAMPLES_DIR) + "/demo.pdf"; }

    // The operator's keys: a jog right, a jog forward, the job (`jobs`
    // times over), the exit.
    void type_keys(bool after_the_job_only, int jobs = 1) {
        if (!after_the_job_only) {
            choose(right);
            choose(forward);
            for (int i = 0; i < jobs; ++i) choose(test_job);
        } else {
            at_ = test_job;
        }
        choose(exit_entry);
    }

    int run() {
        try {
            return console::main_program();
        } catch (const pc::Halt& halt) {
            journal_.run_ends();
            return halt.exit_code;
        } catch (const host::ResumeFailed& failed) {
            ADD_FAILURE() << failed.reason;
            return -1;
        }
    }

    // Stops the run in its `job`th job.
    void stop_at(const Stop& stop, int job = 1) {
        stop_ = stop;
        stop_job_ = job;
    }

    void resume(host::JournalFile file, host::ResumeFrom from) {
        host::ResumeHost h;
        h.line = &line;
        h.clock = &tm.clock;
        h.skip_clock_to = [this](std::uint64_t us) {
            tm.clock.advance_us(us - std::min(us, tm.clock.now()));
        };
        h.keyboard = &tm.keys;
        h.on_frame_start = tm.machine.on_frame_start;
        h.on_idle = tm.machine.on_idle;
        h.take_signals = [] {};
        h.pen_down = [this] { return pen_.pen_down(); };
        h.settle = [this](const host::DoubtPlan& plan) { settle(plan); };
        resume_.emplace(tm.machine, journal_, keys_, std::move(file), from, std::move(h));
        resume_->begin();
    }

    Outcome outcome() const {
        Outcome o;
        o.plotter = line.sent;
        o.components_log = tm.read_file(board::components_log);
        o.nets_log = tm.read_file(board::nets_log);
        o.screen = screen_rows(tm);
        o.x = plotter::pos_x;
        o.y = plotter::pos_y;
        return o;
    }

    test::TestMachine tm;
    RecordingLine line;
    Bytes host_frames;
    std::optional<host::JobResume> resume_;

private:
    bool fill(host::JournalHead& h) {
        h.device = "test line";
        h.board_path = board_path();
        h.keys = keys_.keys();
        std::string error;
        return host::digest_file(h.board_path, h.board, error);
    }

    void choose(Entry entry) {
        const int steps = entry - at_;
        tm.keys.type_times(steps > 0 ? test::key_down : test::key_up, steps > 0 ? steps : -steps);
        tm.keys.type(test::key_enter);
        at_ = entry;
    }

    // The host's turn before each frame: the jog ended, or the run stopped;
    // else the frame goes.
    void frame_start() {
        hold_or_stop();
        journal_.frame_goes();
    }

    void hold_or_stop() {
        if (jog_end_ == JogEnd::frame_start && forward_frame_next()) end_jog();
        if (jog_end_ == JogEnd::mid_frame && forward_frame_next())
            line.stall_after(journal_.bytes_offered() + 7);
        if (journal_.job_running() && journal_.frames_before_job() != job_start_) {
            job_start_ = journal_.frames_before_job();
            ++jobs_;
        }
        if (!stop_ || stopping_ || !journal_.job_running() || jobs_ != stop_job_ ||
            journal_.job_frames() != stop_->frame)
            return;
        switch (stop_->at) {
            case StopAt::frame_start:
                throw pc::Halt{137};
            case StopAt::reply_wait:
                line.stall_after(journal_.bytes_offered() + wire::frame_size);
                stopping_ = true;
                break;
            case StopAt::inside_frame:
                line.stall_after(journal_.bytes_offered() + 7);
                stopping_ = true;
                break;
            case StopAt::settle:
                stopping_ = true;
                break;
        }
    }

    void idle() {
        if (jog_end_ == JogEnd::mid_frame && line.stalled() && !journal_.job_running()) {
            line.end_stall();
            end_jog();
        }
        if (!stopping_) return;
        const host::CommandEndPoint at = journal_.point().at;
        if (stop_->at == StopAt::settle && at != host::CommandEndPoint::pause) return;
        if (stop_->at == StopAt::reply_wait) {
            EXPECT_EQ(at, host::CommandEndPoint::reply_wait);
        }
        if (stop_->at == StopAt::inside_frame) {
            EXPECT_EQ(at, host::CommandEndPoint::mid_frame);
        }
        throw pc::Halt{137};
    }

    // The jog forward is the program's third frame (after the start and the jog right).
    bool forward_frame_next() const {
        return jog_end_ != JogEnd::none && !jog_ended_ && journal_.frames() == 2;
    }

    void end_jog() {
        jog_ended_ = true;
        const bool mid = journal_.point().at == host::CommandEndPoint::mid_frame;
        journal_.command_ended();
        if (mid) line.restart_frame();
        line.drop_answers();
        throw pc::CommandAborted{};
    }

    void send(const std::string& frame) {
        for (std::uint8_t byte : frames::encode(frame)) {
            line.tx(byte);
            host_frames.push_back(byte);
        }
        line.drop_answers();
    }

    void settle(const host::DoubtPlan& plan) {
        if (plan.start_frame) send("start");
        if (plan.lift) send("up 10");
        if (plan.travel_x)
            send(*plan.travel_x >= 0 ? "R " + std::to_string(*plan.travel_x)
                                     : "L " + std::to_string(-*plan.travel_x));
        if (plan.travel_y)
            send(*plan.travel_y >= 0 ? "F " + std::to_string(*plan.travel_y)
                                     : "B " + std::to_string(-*plan.travel_y));
        if (plan.put_back) send("free");
    }

    host::KeyRecorder keys_{&tm.keys};
    host::PenWatch pen_;
    host::FrameFeed feed_{pen_};
    host::JournalWriter writer_;
    host::JobJournal journal_;
    JogEnd jog_end_;
    bool jog_ended_ = false;
    int at_ = 0;
    std::optional<Stop> stop_;
    int stop_job_ = 1;
    int jobs_ = 0;
    std::uint64_t job_start_ = 0;
    bool stopping_ = false;
};

inline Outcome uninterrupted(JogEnd jog_end, int jobs = 1) {
    test::TempDir dir;
    OneRun run(dir.file("j"), jog_end);
    run.type_keys(false, jobs);
    EXPECT_EQ(run.run(), 0);
    return run.outcome();
}

// What a pen draws from these bytes, from where it stands.
inline std::vector<sim::Segment> drawing(const Bytes& bytes) {
    sim::Controller c;
    for (std::uint8_t byte : bytes) c.receive(byte, 0);
    std::vector<sim::Segment> drawn;
    for (const sim::Segment& s : c.drawing().segments)
        if (s.drawn) drawn.push_back(s);
    return drawn;
}

inline std::uint64_t good_frames(const Bytes& bytes) {
    sim::Controller c;
    for (std::uint8_t byte : bytes) c.receive(byte, 0);
    return c.stats().frames;
}

// The run stopped in its `jobs`th job (a second copy of the board plotted
// without restarting the program is the second job).
// The drawing of a resume from the job's origin, placed where it lands on
// the sheet.
inline std::vector<sim::Segment> from_the_origin(const Bytes& bytes, const host::JournalHead& head) {
    std::vector<sim::Segment> drawn = drawing(bytes);
    for (sim::Segment& s : drawn) {
        s.from.x += head.start_x;
        s.to.x += head.start_x;
        s.from.y += head.start_y;
        s.to.y += head.start_y;
    }
    return drawn;
}

// A frame in doubt is named and the plain resume refused, nothing sent;
// from the job's origin the board is completed, the frame in doubt drawn
// again: no segment missing, none stray.
inline void expect_in_doubt_then_from_the_origin(const std::string& journal, const Bytes& first,
                                                 const Outcome& whole) {
    const std::string left = test::read_file(journal);
    {
        OneRun again(journal, JogEnd::none);
        again.type_keys(true);
        again.resume(host::read_journal(journal), host::ResumeFrom::plotter_place);
        try {
            console::main_program();
            ADD_FAILURE() << "resumed in place";
        } catch (const host::ResumeFailed& failed) {
            EXPECT_NE(
                failed.reason.find(") is in doubt: the journal cannot tell whether the plotter ran it; if it "
                                   "did the pen is at X "),
                std::string::npos)
                << failed.reason;
        }
        EXPECT_TRUE(again.line.sent.empty());
    }
    EXPECT_EQ(test::read_file(journal), left);
    OneRun again(journal, JogEnd::none);
    again.type_keys(true);
    again.resume(host::read_journal(journal), host::ResumeFrom::origin);
    ASSERT_EQ(again.run(), 0);
    std::vector<sim::Segment> sheet = drawing(first);
    for (const sim::Segment& s : from_the_origin(again.line.sent, host::read_journal(journal).head))
        sheet.push_back(s);
    const std::vector<sim::Segment> want = drawing(whole.plotter);
    for (const sim::Segment& s : sheet)
        EXPECT_NE(std::find(want.begin(), want.end(), s), want.end()) << "stray";
    for (const sim::Segment& s : want)
        EXPECT_NE(std::find(sheet.begin(), sheet.end(), s), sheet.end()) << "missing";
    EXPECT_TRUE(host::read_journal(journal).tally.finished);
}

}  // namespace one_run
