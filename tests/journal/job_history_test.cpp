// The job history: a line a job, appended; a torn last line marked when the
// next is appended and left out when printed; a write that fails told once.
#include "journal/job_history.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <sstream>

#include "temp_dir.h"

namespace {

// The elapsed time is printed in whole seconds: 125'400 ms is 125 s and comes out as 2:05. The tab
// in the board's path would split its field in a tab-separated line, so history_line must put a ?
// in its place.
host::HistoryEntry entry(const std::string& ended) {
    host::HistoryEntry e;
    e.started = 1'799'030'000;  // 2027-01-04 02:33:20 UTC
    e.board = "/home/op/boards/comm2\tp.pdf";
    e.digest = "3fa4c2e1d0b9";
    e.device = "/dev/ttyUSB0";
    e.frames = 57;
    e.total = 363;
    e.took_ms = 125'400;
    e.ended = ended;
    return e;
}

class JobHistory : public ::testing::Test {
protected:
    // The start is printed as local time with its offset, so the zone is fixed before each test;
    // otherwise the expected +0000 would depend on the machine. tzset makes the C library take up
    // the changed variable.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    std::string printed(const std::string& path) {
        std::ostringstream out;
        std::string error;
        bool missing = false;
        EXPECT_TRUE(host::print_history(path, out, error, missing)) << error;
        return out.str();
    }
    test::TempDir dir;
    std::vector<std::string> told;
};

TEST_F(JobHistory, ALineAJobWithItsFieldsTabSeparated) {
    EXPECT_EQ(host::history_line(entry("Esc at frame 57")),
              "2027-01-04 02:33:20 +0000\t/home/op/boards/comm2?p.pdf\tsha256:3fa4c2e1d0b9\t/dev/ttyUSB0\t"
              "57/363 frames\t2:05\tEsc at frame 57\n");
    // What is not known prints as a ?, both the total and the digest. 3'723'000 ms is 3600 + 120 +
    // 3 seconds, so the hour appears: 1:02:03.
    host::HistoryEntry unknown = entry("signal 15 at frame 80");
    unknown.total.reset();
    unknown.digest.clear();
    unknown.took_ms = 3'723'000;
    // The time and its offset take 25 characters and the tab after them one more, so the
    // comparison starts at the board's path.
    EXPECT_EQ(
        host::history_line(unknown).substr(26),
        "/home/op/boards/comm2?p.pdf\tsha256:?\t/dev/ttyUSB0\t57/? frames\t1:02:03\tsignal 15 at frame 80\n");
}

TEST_F(JobHistory, AppendsInTheStateFolderAndPrintsWholeLines) {
    // Only XDG_STATE_HOME is answered, which keeps the path inside the temporary folder. The
    // plotter folder under it is not made here: the first append has to make it.
    const std::string path = host::default_history_path([&](const char* name) -> const char* {
        return std::string(name) == "XDG_STATE_HOME" ? dir.path().c_str() : nullptr;
    });
    EXPECT_EQ(path, dir.file("plotter/history"));
    host::HistoryWriter writer(path, [&](const std::string& t) { told.push_back(t); });
    writer.append(entry("Esc at frame 57"));
    writer.append(entry("finished"));
    const std::string shown = printed(path);
    EXPECT_EQ(shown.find('\t'), std::string::npos);
    EXPECT_NE(shown.find("/dev/ttyUSB0  57/363 frames  2:05  Esc at frame 57\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("2:05  finished\n"), std::string::npos) << shown;
    EXPECT_TRUE(told.empty());
    bool missing = false;
    std::string error;
    std::ostringstream none;
    // A history that does not exist is no failure: the call still returns true and tells of it
    // through missing.
    EXPECT_TRUE(host::print_history(dir.file("nowhere/history"), none, error, missing));
    EXPECT_TRUE(missing);
}

// A power cut in the middle of a line: printed without it; the next line
// appended starts on a line of its own, the torn one marked.
TEST_F(JobHistory, ATornLastLineIsToleratedAndMarked) {
    const std::string whole = host::history_line(entry("finished"));
    // The 40 bytes kept are the 26 of the time and its tab, then "/home/op/board", with no newline
    // to end them.
    dir.write("history", whole + whole.substr(0, 40));
    const std::string shown = printed(dir.file("history"));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    host::HistoryWriter writer(dir.file("history"), nullptr);
    writer.append(entry("Esc at frame 57"));
    EXPECT_EQ(dir.read("history"),
              whole + whole.substr(0, 40) + "\t(torn)\n" + host::history_line(entry("Esc at frame 57")));
}

TEST_F(JobHistory, AWriteThatFailsIsToldOnce) {
    dir.write("plain", "x");
    // A plain file stands where a folder is needed, so the folder cannot be made at either append;
    // the second failure must stay silent.
    host::HistoryWriter writer(dir.file("plain/plotter/history"),
                               [&](const std::string& t) { told.push_back(t); });
    writer.append(entry("finished"));
    writer.append(entry("finished"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("job history cannot make the folder"), std::string::npos) << told[0];
}

}  // namespace
