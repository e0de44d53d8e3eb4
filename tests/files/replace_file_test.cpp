// Writing a whole file so that nothing its name stands for is harmed:
// regular files replaced whole, links followed, devices and descriptors
// written where they stand, nothing else of the folder touched.
#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>

#include "files/output_file.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Drives files::replace_file through a table of names: `before` fills a temporary folder, the same
// short document is written to `path`, and the result, the error text and then the folder itself
// are checked. Later tests cover a name that stands for an open descriptor, and files::OutputFile,
// which sits under a std::ostream and reports a failed write when it is closed.
struct ReplaceCase {
    const char* what;
    std::function<void(const test::TempDir&)> before;  // what the folder holds first
    std::string path;                                  // relative to the folder unless absolute
    std::string error;                                 // empty: it succeeds
    std::function<void(const test::TempDir&)> after;   // what must hold then
};

// Drops the file type bits, so that a regular file's 0100640 compares as 0640. The struct starts
// zeroed, so a failed stat gives 0 and not a stray value.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Lists hidden names too, so a leftover helper file shows up whatever it is called. Sorted because
// a directory is read in no fixed order.
std::vector<std::string> entries(const test::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;
const std::string doc = "<svg/>\n";

TEST(ReplaceFile, WritesWhatTheNameStandsForAndHarmsNothingElse) {
    const ReplaceCase cases[] = {
        {"a new file", nullptr, "plot.svg", "",
         [](const test::TempDir& d) {
             EXPECT_EQ(d.read("plot.svg"), doc);
             EXPECT_EQ(entries(d), Names{"plot.svg"});
         }},
        {"an old file keeps its permissions",
         [](const test::TempDir& d) {
             // 25 bytes against the 7 of `doc`: writing over them without cutting the file would
             // leave 18 old bytes at the end.
             d.write("plot.svg", "old drawing, a longer one");
             // Not the 0644 a new file gets under the common umask of 022, so a replacement made
             // with default permissions is noticed.
             fs::permissions(d.file("plot.svg"), fs::perms(0640));
         },
         "plot.svg", "",
         [](const test::TempDir& d) {
             EXPECT_EQ(d.read("plot.svg"), doc);
             EXPECT_EQ(mode_of(d.file("plot.svg")), 0640u);
         }},
        {"a NAME.tmp of someone else's is left alone",
         [](const test::TempDir& d) { d.write("plot.svg.tmp", "not ours"); }, "plot.svg", "",
         [](const test::TempDir& d) {
             EXPECT_EQ(d.read("plot.svg.tmp"), "not ours");
             EXPECT_EQ(entries(d), (Names{"plot.svg", "plot.svg.tmp"}));
         }},
        {"a link is followed and its target replaced",
         [](const test::TempDir& d) {
             d.write("real/plot.svg", "old");
             fs::create_symlink("real/plot.svg", d.file("link.svg"));
         },
         "link.svg", "",
         [](const test::TempDir& d) {
             // Renaming a new file onto the link's own name would turn the link into a regular
             // file and leave the target old.
             EXPECT_TRUE(fs::is_symlink(d.file("link.svg")));
             EXPECT_EQ(d.read("real/plot.svg"), doc);
         }},
        {"a link to a file not made yet makes it",
         [](const test::TempDir& d) { fs::create_symlink("made.svg", d.file("link.svg")); }, "link.svg", "",
         [](const test::TempDir& d) {
             EXPECT_TRUE(fs::is_symlink(d.file("link.svg")));
             EXPECT_EQ(d.read("made.svg"), doc);
         }},
        {"a device is written in place", nullptr, "/dev/null", "",
         [](const test::TempDir&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        {"a full device says so", nullptr, "/dev/full", "cannot write /dev/full: No space left on device",
         nullptr},
        {"a folder not there", nullptr, "missing/plot.svg", "No such file or directory",
         [](const test::TempDir& d) { EXPECT_EQ(entries(d), Names{}); }},
        {"a folder where the file should be",
         [](const test::TempDir& d) { fs::create_directory(d.file("plot.svg")); }, "plot.svg",
         "Is a directory", [](const test::TempDir& d) { EXPECT_EQ(entries(d), Names{"plot.svg"}); }},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        if (c.before) c.before(dir);
        const std::string path = c.path[0] == '/' ? c.path : dir.file(c.path);
        std::string error;
        const bool ok = files::replace_file(path, doc, error);
        EXPECT_EQ(ok, c.error.empty()) << error;
        if (!c.error.empty()) {
            // rfind from position 0 can match only at the start, so this asks for a prefix. The
            // path in it must be the one passed in, not the link's target or a helper name.
            EXPECT_EQ(error.rfind("cannot write " + path + ": ", 0), 0u) << error;
            // The table gives only the reason, or for /dev/full the whole message, so a search
            // serves both.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        // Null for /dev/full, where no state is left to check.
        if (c.after) c.after(dir);
    }
}

// /dev/stdout and /dev/fd/N stand for a file someone has opened: it is
// written through, the same file, never replaced by another.
TEST(ReplaceFile, DescriptorNameIsWrittenThrough) {
    const test::TempDir dir;
    dir.write("out.svg", "shell's file");
    // Opened without O_TRUNC, so the 12 old bytes are still there when replace_file starts; the 7
    // of `doc` match at the end only if it cuts the file.
    const int fd = ::open(dir.file("out.svg").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct stat before {
    }, after{};
    ::stat(dir.file("out.svg").c_str(), &before);
    std::string error;
    // The descriptor must stay open until this returns, as /dev/fd/N names it only while it is
    // open.
    EXPECT_TRUE(files::replace_file("/dev/fd/" + std::to_string(fd), doc, error)) << error;
    ::close(fd);
    ::stat(dir.file("out.svg").c_str(), &after);
    // The same inode shows the file was written through; a new file renamed into place would have
    // another.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.read("out.svg"), doc);
    EXPECT_EQ(entries(dir), Names{"out.svg"});
}

// A stream that meets a full disk keeps why, and closing tells.
TEST(OutputFile, KeepsTheReasonOfTheFirstWriteThatFailed) {
    files::OutputFile file;
    std::string error;
    // Opening /dev/full succeeds; it is the writes that fail, with ENOSPC.
    ASSERT_TRUE(file.open("/dev/full", error)) << error;
    std::ostream out(&file);
    // 5000 lines of 20 bytes are 100,000 bytes, so a smaller buffer has to be written out before
    // close() and the failure must be remembered until then.
    for (int i = 0; i < 5000; ++i) out << "12 > 41 5A  # frame\n";
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.error(), ENOSPC);

    const test::TempDir dir;
    files::OutputFile good;
    ASSERT_TRUE(good.open(dir.file("t.txt"), error)) << error;
    // The temporary ostream neither owns nor flushes the buffer when it goes, so the text is sure
    // to be in the file only after close().
    std::ostream(&good) << "all of it\n";
    EXPECT_TRUE(good.close());
    EXPECT_EQ(dir.read("t.txt"), "all of it\n");
}

}  // namespace
