// The journal against the ends a process cannot choose: killed at its own
// k-th write (before or after it), and a power cut on top (the journal cut
// back to what its last data sync made durable, read in a later boot). Each
// resumes the job exactly, or names the frame in doubt and refuses the
// plain resume with nothing sent, and then completes the board from the
// job's origin. The writer's file calls are the test's, which know what the
// disk has: what the file held at its last data sync.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "boot_is.h"
#include "one_run.h"

namespace {

using namespace one_run;

// The writer's calls, counted; the run is killed at write number `kill_at`
// (before it is made, or just after).
struct Disk {
    std::uint64_t writes = 0;
    std::uint64_t kill_at = 0;  // 0: never
    bool after = false;
    off_t durable = 0;  // the file's size at its last data sync

    host::JournalFileCalls calls() {
        return {[this](int fd, const char* bytes, std::size_t n) {
                    ++writes;
                    if (writes == kill_at && !after) throw pc::Halt{137};
                    const long written = static_cast<long>(::write(fd, bytes, n));
                    if (writes == kill_at) throw pc::Halt{137};
                    return written;
                },
                [this](int fd) {
                    struct stat st {};
                    if (::fstat(fd, &st) == 0) durable = st.st_size;
                    return 0;
                }};
    }
};

struct End {
    std::uint64_t kill_at;
    bool after;
    bool power_cut;
};

// What the run stopped at k resumes to: the whole board, exactly, or from
// the origin once the frame in doubt is refused.
void expect_resumed(const End& end, const Outcome& whole) {
    SCOPED_TRACE("write " + std::to_string(end.kill_at) + (end.after ? " after" : " before") +
                 (end.power_cut ? ", power cut" : ""));
    test::TempDir dir;
    const std::string journal = dir.file("j");
    Disk disk{0, end.kill_at, end.after};
    Bytes first;
    {
        OneRun run(journal, JogEnd::none, disk.calls());
        run.type_keys(false);
        ASSERT_EQ(run.run(), 137);
        first = run.line.sent;
    }
    std::optional<test::BootIs> later;
    if (end.power_cut) {
        ASSERT_EQ(::truncate(journal.c_str(), disk.durable), 0);
        later.emplace("a later boot");
    }
    host::JournalFile file = host::read_journal(journal);
    if (file.found == host::JournalFile::Found::none) return;  // killed before the head: no job to resume
    ASSERT_EQ(file.found, host::JournalFile::Found::readable) << file.refusal;
    if (host::frame_in_doubt(file.tally, file.same_boot))
        return expect_in_doubt_then_from_the_origin(journal, first, whole);
    OneRun again(journal, JogEnd::none);
    again.type_keys(true);
    again.resume(file, host::ResumeFrom::plotter_place);
    ASSERT_EQ(again.run(), 0);
    Bytes both = first;
    both.insert(both.end(), again.line.sent.begin(), again.line.sent.end());
    EXPECT_EQ(drawing(both), drawing(whole.plotter));
    EXPECT_EQ(again.outcome().x, whole.x);
    EXPECT_EQ(again.outcome().y, whole.y);
    EXPECT_TRUE(host::read_journal(journal).tally.finished);
}

TEST(PowerCut, EveryKindOfEndResumesExactlyOrNamesTheFrameInDoubt) {
    const Outcome whole = uninterrupted(JogEnd::none);
    // How many writes the journal of the whole job takes.
    test::TempDir dir;
    Disk counted;
    {
        OneRun run(dir.file("j"), JogEnd::none, counted.calls());
        run.type_keys(false);
        ASSERT_EQ(run.run(), 0);
    }
    ASSERT_GT(counted.writes, 100u);
    // A stride prime to the four records of a frame reaches every kind of
    // record; the last few writes end the job.
    std::vector<std::uint64_t> kills;
    for (std::uint64_t k = 1; k <= counted.writes; k += 23) kills.push_back(k);
    for (std::uint64_t k = counted.writes - 4; k <= counted.writes; ++k) kills.push_back(k);
    for (std::uint64_t k : kills)
        for (bool after : {false, true})
            for (bool power_cut : {false, true}) expect_resumed({k, after, power_cut}, whole);
}

}  // namespace
