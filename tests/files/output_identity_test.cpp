// Whether two names on a command line are the same file: by device and
// inode, and for files not made yet by folder and name.
#include "files/output_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs a table of name pairs through files::clashing_files, each row in a fresh temporary folder.
// The row's `before` makes the files, then both paths are placed in that folder, and the second
// name goes in as another output or as an input. The answer must be the full message for a clash
// and an empty string otherwise. A second test asks files::write_refusal about four names and then
// checks that asking changed nothing on disk.
struct ClashCase {
    const char* what;
    // Null where the row needs no files; the loop tests for that before the call.
    std::function<void(const test::TempDir&)> before;
    files::NamedFile output;
    files::NamedFile other;  // an input, or a second output when `other_is_output`
    bool other_is_output;
    bool clash;
};

TEST(OutputIdentity, SameFileByInodeOrByFolderAndName) {
    auto board = [](const test::TempDir& d) { d.write("b.pdf", "board"); };
    // The third field of a NamedFile, set only for the log, lets names match in another case:
    // P_PARS_2.LOG clashes with p_pars_2.log, while T.TXT and t.txt stay two files.
    const ClashCase cases[] = {
        {"the same name", board, {"--svg", "b.pdf"}, {"--board", "b.pdf"}, false, true},
        {"another spelling",
         [](const test::TempDir& d) {
             d.write("b.pdf", "board");
             // The folder has to exist, or the system could not resolve ./sub/../b.pdf through it.
             fs::create_directory(d.file("sub"));
         },
         {"--svg", "./sub/../b.pdf"},
         {"--board", "b.pdf"},
         false,
         true},
        {"a hard link",
         [](const test::TempDir& d) {
             d.write("b.pdf", "board");
             fs::create_hard_link(d.file("b.pdf"), d.file("hard.pdf"));
         },
         {"--trace", "hard.pdf"},
         {"--board", "b.pdf"},
         false,
         true},
        {"a symbolic link",
         [](const test::TempDir& d) {
             d.write("b.pdf", "board");
             fs::create_symlink("b.pdf", d.file("soft.pdf"));
         },
         {"--screen", "soft.pdf"},
         {"--board", "b.pdf"},
         false,
         true},
        {"two files",
         [](const test::TempDir& d) { d.write("a", "a"), d.write("b", "b"); },
         {"--trace", "a"},
         {"--screen", "b"},
         true,
         false},
        {"two new names alike", nullptr, {"--trace", "t.txt"}, {"--screen", "t.txt"}, true, true},
        {"two new names", nullptr, {"--trace", "t.txt"}, {"--screen", "s.txt"}, true, false},
        {"a new name in another case",
         nullptr,
         {"--trace", "P_PARS_2.LOG"},
         {"the log", "p_pars_2.log", true},
         false,
         true},
        {"case counts for a plain name", nullptr, {"--trace", "T.TXT"}, {"--screen", "t.txt"}, true, false},
        {"a link to a new name",
         [](const test::TempDir& d) { fs::create_symlink("new.svg", d.file("link.svg")); },
         {"--svg", "link.svg"},
         {"--trace", "new.svg"},
         true,
         true},
        {"a device takes several outputs",
         nullptr,
         {"--trace", "/dev/null"},
         {"--screen", "/dev/null"},
         true,
         false},
    };
    for (const ClashCase& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        if (c.before) c.before(dir);
        auto in_dir = [&](files::NamedFile f) {
            if (f.path[0] != '/') f.path = dir.file(f.path);
            return f;
        };
        const files::NamedFile output = in_dir(c.output), other = in_dir(c.other);
        // With two outputs the order matters, as the message names the later one first: --screen
        // t.txt followed by --trace t.txt reads "--trace ... is the same file as --screen ...".
        const std::string found = c.other_is_output ? files::clashing_files({other, output}, {})
                                                    : files::clashing_files({output}, {other});
        if (c.clash)
            EXPECT_EQ(found, output.role + " " + output.path + " is the same file as " + other.role + " " +
                                 other.path);
        else
            EXPECT_EQ(found, "");
    }
}

TEST(OutputIdentity, WriteRefusalTouchesNothing) {
    const test::TempDir dir;
    dir.write("old.txt", "kept");
    fs::create_directory(dir.file("folder"));
    // An empty answer means the name can be written, whether or not the file exists.
    EXPECT_EQ(files::write_refusal(dir.file("old.txt")), "");
    EXPECT_EQ(files::write_refusal(dir.file("new.txt")), "");
    EXPECT_EQ(files::write_refusal(dir.file("folder")), "is a folder");
    EXPECT_EQ(files::write_refusal(dir.file("missing/new.txt")), "No such file or directory");
    // A check that opened the names for writing could pass the lines above, yet it would empty
    // old.txt or leave new.txt behind.
    EXPECT_EQ(dir.read("old.txt"), "kept");
    EXPECT_FALSE(fs::exists(dir.file("new.txt")));
}

}  // namespace
