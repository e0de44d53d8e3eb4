// The journal as the job writes it: every record written at once, a data
// sync at most once a second (and for a job that stands still, within the
// second), and a write that fails told once, the journal removed.
#include "journal/journal_writer.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>

#include "boot_is.h"
#include "journal/journal_reader.h"
#include "temp_dir.h"

namespace {

using host::JournalMark;

struct Writer {
    explicit Writer(const std::string& path, bool make_folder = false)
        : writer(
              path, make_folder, [this](const std::string& m) { told.push_back(m); },
              [this] { return now; }) {}
    std::uint64_t now = 5'000'000;
    std::vector<std::string> told;
    host::JournalWriter writer;
};

host::JournalHead head() {
    host::JournalHead h;
    h.device = "/dev/ttyS1";
    h.keys = {0, 80, 13};
    return h;
}

TEST(JournalWriter, WritesEachRecordAtOnceAndSyncsAtMostOnceASecond) {
    test::TempDir dir;
    Writer w(dir.file("j"));
    w.writer.begin(head());
    EXPECT_EQ(w.writer.syncs(), 1u);  // the head at once
    const std::size_t start = dir.read("j").size();
    for (int frame = 0; frame < 100; ++frame) {
        w.writer.mark(JournalMark::sent);
        w.writer.mark(JournalMark::answered);
        w.now += 9'000;  // 100 frames in 0.9 s
    }
    EXPECT_EQ(dir.read("j").size(), start + 200 * host::journal_record_bytes);  // written without a sync
    EXPECT_EQ(w.writer.syncs(), 1u);
    w.now += 100'000;
    w.writer.mark(JournalMark::sent);
    EXPECT_EQ(w.writer.syncs(), 2u);
    // A job that stands still (paused) has its last record synced within the second.
    w.writer.mark(JournalMark::answered);
    w.writer.sync_if_due();
    EXPECT_EQ(w.writer.syncs(), 2u);
    w.now += 1'000'000;
    w.writer.sync_if_due();
    w.writer.sync_if_due();
    EXPECT_EQ(w.writer.syncs(), 3u);
    w.writer.finish();
    EXPECT_FALSE(w.writer.writing());
    const host::JournalFile j = host::read_journal(dir.file("j"));
    EXPECT_EQ(j.tally.whole, 101u);
    EXPECT_TRUE(j.tally.finished);
    EXPECT_TRUE(w.told.empty());
}

TEST(JournalWriter, MakesTheStateFolderForTheUserAlone) {
    test::TempDir dir;
    Writer w(dir.file("state/plotter/dev-ttyS1.journal"), true);
    w.writer.begin(head());
    ASSERT_TRUE(w.writer.writing()) << (w.told.empty() ? "" : w.told[0]);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("state/plotter/dev-ttyS1.journal").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("state/plotter").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(JournalWriter, GoesOnAfterTheLastWholeRecordOfAResumedJob) {
    test::TempDir dir;
    {
        Writer w(dir.file("j"));
        w.writer.begin(head());
        w.writer.mark(JournalMark::sent);
        w.writer.mark(JournalMark::answered);
        w.writer.close();
    }
    dir.write("j", dir.read("j") + std::string("S\0\0", 3));  // a record torn in two, read in another boot
    test::BootIs other_boot("another boot");
    host::JournalFile j = host::read_journal(dir.file("j"));
    ASSERT_EQ(j.found, host::JournalFile::Found::readable) << j.refusal;
    ASSERT_EQ(j.torn_bytes, 3u);
    ASSERT_FALSE(j.same_boot);
    Writer w(dir.file("j"));
    w.writer.go_on(j.whole_bytes, j.tally.records, j.same_boot);
    w.writer.mark(JournalMark::sent);
    w.writer.close();
    j = host::read_journal(dir.file("j"));
    EXPECT_EQ(j.torn_bytes, 0u);
    EXPECT_TRUE(j.same_boot) << "the journal says which boot went on with it";
    EXPECT_EQ(j.tally.whole, 2u);
    EXPECT_FALSE(j.tally.last_answered);
}

TEST(JournalWriter, WhatIsNoPlainFileIsNeitherWrittenNorRemoved) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    Writer w(dir.file("fifo"));
    w.writer.begin(head());
    EXPECT_FALSE(w.writer.writing());
    ASSERT_EQ(w.told.size(), 1u);
    EXPECT_EQ(w.told[0], "job journal: not a plain file: " + dir.file("fifo") +
                             "; the job goes on, but cannot be resumed after the program ends");
    struct stat st {};
    EXPECT_EQ(::stat(dir.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A full disk, as a file size limit makes one: told once, and the journal
// that has a gap now is removed, so that no resume goes from it.
TEST(JournalWriter, AWriteThatFailsIsToldOnceAndTheJournalRemoved) {
    test::TempDir dir;
    Writer w(dir.file("j"));
    w.writer.begin(head());
    const auto size = static_cast<rlim_t>(dir.read("j").size() + 10);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = size;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 20; ++i) w.writer.mark(JournalMark::sent);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_EQ(w.told.size(), 1u);
    EXPECT_EQ(w.told[0],
              "job journal: cannot write " + dir.file("j") +
                  ": File too large; the job goes on, but cannot be resumed after the program ends");
    EXPECT_TRUE(w.writer.failed());
    EXPECT_FALSE(w.writer.writing());
    EXPECT_EQ(host::read_journal(dir.file("j")).found, host::JournalFile::Found::none);
    w.writer.begin(head());  // given up for the run
    EXPECT_EQ(w.told.size(), 1u);
}

}  // namespace
