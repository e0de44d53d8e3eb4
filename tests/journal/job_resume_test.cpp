// Resuming a job on the test machine: the program runs the demo board's job
// and is stopped at one of its points (before a frame, in a reply wait, in
// the settle after a free frame, inside a frame); a second machine resumes
// it from the journal. What the plotter got over both runs draws what the
// job draws uninterrupted, and the logs, the screen and the position after
// it are those of the uninterrupted run; a command the operator ended
// before the job is ended again at the same point.
#include "journal/job_resume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "board/components.h"
#include "board/nets.h"
#include "board/plot_job.h"
#include "console/main_program.h"
#include "console/screen_save.h"
#include "frames.h"
#include "journal/journal_writer.h"
#include "plotter/link.h"
#include "session/pen_watch.h"
#include "sim/controller.h"
#include "test_machine.h"

namespace {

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

std::vector<std::string> screen_rows(const test::TestMachine& tm) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(tm.row_text(row));
    return rows;
}

class OneRun {
public:
    OneRun(const std::string& journal_path, JogEnd jog_end)
        : writer_(
              journal_path, false, [](const std::string& m) { ADD_FAILURE() << m; }, [] { return 0; }),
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

    // The host's turn before each frame: the jog ended, or the run stopped.
    void frame_start() {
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

Outcome uninterrupted(JogEnd jog_end, int jobs = 1) {
    test::TempDir dir;
    OneRun run(dir.file("j"), jog_end);
    run.type_keys(false, jobs);
    EXPECT_EQ(run.run(), 0);
    return run.outcome();
}

// What a pen draws from these bytes, from where it stands.
std::vector<sim::Segment> drawing(const Bytes& bytes) {
    sim::Controller c;
    for (std::uint8_t byte : bytes) c.receive(byte, 0);
    std::vector<sim::Segment> drawn;
    for (const sim::Segment& s : c.drawing().segments)
        if (s.drawn) drawn.push_back(s);
    return drawn;
}

std::uint64_t good_frames(const Bytes& bytes) {
    sim::Controller c;
    for (std::uint8_t byte : bytes) c.receive(byte, 0);
    return c.stats().frames;
}

// The run stopped in its `jobs`th job (a second copy of the board plotted
// without restarting the program is the second job).
struct Case {
    Stop stop;
    JogEnd jog_end;
    int jobs = 1;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.stop.name << "_jog" << static_cast<int>(c.jog_end) << "_job" << c.jobs;
}

class ResumedJob : public ::testing::TestWithParam<Case> {};

TEST_P(ResumedJob, DrawsWhatTheJobDrawsAndEndsAsItDoes) {
    const Case& c = GetParam();
    const Outcome whole = uninterrupted(c.jog_end, c.jobs);
    test::TempDir dir;
    const std::string journal = dir.file("j");
    Bytes first;
    {
        OneRun run(journal, c.jog_end);
        run.type_keys(false, c.jobs);
        run.stop_at(c.stop, c.jobs);
        ASSERT_EQ(run.run(), 137);
        first = run.line.sent;
    }
    host::JournalFile file = host::read_journal(journal);
    ASSERT_EQ(file.found, host::JournalFile::Found::readable);
    ASSERT_EQ(host::resume_refusal(file, journal, "test line", OneRun::board_path()), "");

    OneRun again(journal, JogEnd::none);
    again.type_keys(true);
    again.resume(file, host::ResumeFrom::plotter_place);
    ASSERT_EQ(again.run(), 0);
    const Outcome resumed = again.outcome();

    if (c.stop.at == StopAt::settle) {
        EXPECT_TRUE(again.resume_->plan().lift && again.resume_->plan().put_back)
            << "the pen was on the paper";
    }
    Bytes both = first;
    both.insert(both.end(), resumed.plotter.begin(), resumed.plotter.end());
    EXPECT_EQ(drawing(both), drawing(whole.plotter));
    EXPECT_EQ(resumed.components_log, whole.components_log);
    EXPECT_EQ(resumed.nets_log, whole.nets_log);
    EXPECT_EQ(resumed.screen, whole.screen);
    EXPECT_EQ(resumed.x, whole.x);
    EXPECT_EQ(resumed.y, whole.y);
    // Nothing went out twice but the host's own frames around the frame in
    // doubt (a frame cut off counts once, whole).
    EXPECT_EQ(good_frames(both), good_frames(whole.plotter) + again.host_frames.size() / wire::frame_size);
    EXPECT_TRUE(host::read_journal(journal).tally.finished);
}

const Case cases[] = {
    {{"BeforeAFrame", StopAt::frame_start, 20}, JogEnd::none},
    {{"InAReplyWait", StopAt::reply_wait, 20}, JogEnd::none},
    {{"InTheSettleAfterFree", StopAt::settle, 20}, JogEnd::none},
    {{"InsideAFrame", StopAt::inside_frame, 20}, JogEnd::none},
    {{"AtTheFirstFrame", StopAt::frame_start, 0}, JogEnd::none},
    {{"JogEndedAtItsStart", StopAt::reply_wait, 20}, JogEnd::frame_start},
    {{"JogEndedInsideItsFrame", StopAt::inside_frame, 20}, JogEnd::mid_frame},
    {{"InAReplyWait", StopAt::reply_wait, 20}, JogEnd::none, 2},
    {{"JogEndedInsideItsFrame", StopAt::inside_frame, 20}, JogEnd::mid_frame, 2},
};

INSTANTIATE_TEST_SUITE_P(Stops, ResumedJob, ::testing::ValuesIn(cases));

// The first run's journal, stopped in a reply wait of the job's 20th frame.
host::JournalFile stopped_job(const std::string& journal, Bytes& first) {
    OneRun run(journal, JogEnd::none);
    run.type_keys(false);
    run.stop_at({"InAReplyWait", StopAt::reply_wait, 20});
    EXPECT_EQ(run.run(), 137);
    first = run.line.sent;
    return host::read_journal(journal);
}

// A plotter switched off and on stands at its own origin, where the operator
// brought the pen: the job's origin (the jogs right and forward before the
// job put it 40 steps from the program's along each axis). From there the host travels, and the rest of
// the drawing lands where the job draws it.
TEST(Resume, FromTheOriginTheRestLandsWhereTheJobDrawsIt) {
    const Outcome whole = uninterrupted(JogEnd::none);
    test::TempDir dir;
    Bytes first;
    host::JournalFile file = stopped_job(dir.file("j"), first);
    ASSERT_EQ(file.head.start_x, 40);
    ASSERT_EQ(file.head.start_y, 40);
    OneRun again(dir.file("j"), JogEnd::none);
    again.type_keys(true);
    again.resume(file, host::ResumeFrom::origin);
    ASSERT_EQ(again.run(), 0);
    const host::DoubtPlan& plan = again.resume_->plan();
    EXPECT_TRUE(plan.start_frame);
    EXPECT_TRUE(plan.lift);
    std::vector<sim::Segment> drawn = drawing(first);
    for (sim::Segment s : drawing(again.line.sent)) {
        s.from.x += 40;
        s.to.x += 40;
        s.from.y += 40;
        s.to.y += 40;
        drawn.push_back(s);
    }
    EXPECT_EQ(drawn, drawing(whole.plotter));
    EXPECT_EQ(again.outcome().screen, whole.screen);
}

// A program that does not come out as its journal says is not resumed:
// here the journal says the job started elsewhere. Nothing reaches the line,
// and the logs the program had begun to write again are as they were.
TEST(Resume, AProgramThatComesOutOtherwiseIsNotResumed) {
    test::TempDir dir;
    Bytes first;
    host::JournalFile file = stopped_job(dir.file("j"), first);
    file.head.start_y = 7;
    OneRun again(dir.file("j"), JogEnd::none);
    const std::string before = "the log as it was\r\n";
    for (const char* log : {board::components_log, board::nets_log}) again.tm.write_file(log, before);
    again.type_keys(true);
    again.resume(file, host::ResumeFrom::plotter_place);
    try {
        console::main_program();
        ADD_FAILURE() << "resumed";
    } catch (const host::ResumeFailed& failed) {
        EXPECT_EQ(failed.reason, "the job starts at X 40 Y 40, not at X 40 Y 7");
    }
    EXPECT_TRUE(again.line.sent.empty());
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(again.tm.dir))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{board::components_log, board::nets_log}));
    for (const char* log : {board::components_log, board::nets_log})
        EXPECT_EQ(again.tm.read_file(log), before);
}

}  // namespace
