// One journal, one program: a journal held is refused to another holder
// with the holder's PID; a journal made only to be held goes with the run;
// what cannot be held is refused with its reason, touched in no way.
#include "journal/journal_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace {

TEST(JournalLock, ASecondHolderIsRefusedWithTheFirstsPid) {
    test::TempDir dir;
    const std::string path = dir.file("state/plotter/dev-ttyS1.journal");
    host::JournalLock first;
    ASSERT_EQ(first.take(path, true), "");
    EXPECT_TRUE(first.held());
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("state/plotter").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    host::JournalLock second;
    EXPECT_EQ(second.take(path, true), "journal " + path + " is held by another program (PID " +
                                           std::to_string(::getpid()) +
                                           "); one journal serves one program at a time");
    EXPECT_TRUE(second.busy());
    EXPECT_FALSE(second.held());
    // Made only to be held and left empty: it goes with the run.
    first.release();
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(second.take(path, true), "");
}

TEST(JournalLock, AJournalWrittenStaysWhenLetGo) {
    test::TempDir dir;
    dir.write("j", "plotter job journal 2\n");
    host::JournalLock lock;
    ASSERT_EQ(lock.take(dir.file("j"), false), "");
    lock.release();
    EXPECT_EQ(dir.read("j"), "plotter job journal 2\n");
}

TEST(JournalLock, WhatCannotBeHeldIsRefusedAndLeftAsItIs) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    dir.write("file", "x");
    host::JournalLock lock;
    EXPECT_EQ(lock.take(dir.file("fifo"), false), "journal " + dir.file("fifo") + " is not a plain file");
    EXPECT_EQ(lock.take(dir.file("file/j"), false),
              "journal " + dir.file("file/j") +
                  " cannot be opened to write: Not a directory (a job there could not be journalled, nor a "
                  "resumed one finished)");
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.busy());
    EXPECT_EQ(dir.read("file"), "x");
}

}  // namespace
