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

#include "one_run.h"

namespace {

using namespace one_run;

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
    if (c.stop.at == StopAt::inside_frame) {
        ASSERT_TRUE(host::frame_in_doubt(file.tally, file.same_boot)) << "the frame was being handed on";
        return expect_in_doubt_then_from_the_origin(journal, first, whole);
    }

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
