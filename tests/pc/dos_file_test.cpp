#include "pc/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "test_machine.h"

namespace {

std::string read_all(pc::File* f) {
    std::string out;
    for (int c; (c = pc::fgetc(f)) != -1;) out += static_cast<char>(c);
    return out;
}

TEST(DosFile, TextReadingDropsCarriageReturnsAndStopsAtCtrlZ) {
    test::TestMachine tm;
    tm.write_file("a.txt", std::string("one\r\ntwo\r\n\x1Ahidden\n", 19));
    pc::File* f = pc::fopen("a.txt", "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc::feof(f), 0);
    EXPECT_EQ(read_all(f), "one\ntwo\n");
    EXPECT_NE(pc::feof(f), 0);
    EXPECT_EQ(pc::fgetc(f), -1);        // stays at the end
    EXPECT_FALSE(pc::file_changed(f));  // Ctrl-Z is an end, not a cut
    pc::fclose(f);
}

// A long read gives the host a turn every 64 KiB, so that a signal is not
// kept waiting while the program reads a large file.
TEST(DosFile, LongReadGivesTheHostATurnEvery64KiB) {
    test::TestMachine tm;
    int turns = 0;
    tm.machine.on_busy = [&] { ++turns; };
    tm.write_file("big.txt", std::string(std::size_t{1} << 20, 'x') + "tail");
    pc::File* f = pc::fopen("big.txt", "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f).size(), (std::size_t{1} << 20) + 4);
    EXPECT_EQ(turns, 16);
    pc::fclose(f);
}

TEST(DosFile, TextWritingTurnsLineFeedsIntoCrLf) {
    test::TestMachine tm;
    pc::File* f = pc::fopen("out.log", "wt");
    ASSERT_NE(f, nullptr);
    pc::fprintf(f, "x=%.f %s\n", 1000.0f * 1.0, "ok");
    pc::fputs("\n", f);
    pc::fclose(f);
    EXPECT_EQ(tm.read_file("out.log"), "x=1000 ok\r\n\r\n");
    // Opening for writing empties the file.
    pc::fclose(pc::fopen("out.log", "w"));
    EXPECT_EQ(tm.read_file("out.log"), "");
}

TEST(DosFile, PathsMatchHostFilesIgnoringCase) {
    test::TestMachine tm;
    tm.write_file("WORK/Plotter/PCAD/COMM2_P.PDF", "board\n");
    pc::File* f = pc::fopen("d:\\work\\plotter\\pcad\\comm2_p.pdf", "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "board\n");
    pc::fclose(f);
}

// Each open that fails is kept for the host with its DOS path, the host
// file it maps to and why, since the program says only "file open error".
TEST(DosFile, UnmappablePathsDoNotOpenAndSayWhy) {
    test::TestMachine tm;
    tm.write_file("secret.txt", "x");
    std::filesystem::create_directories(tm.dir / "folder");
    tm.machine.drives.redirect("d:\\zero.pdf", "/dev/zero");
    const std::string d = tm.dir.string();
    const struct {
        const char* path;
        const char* mode;
        pc::OpenFault fault;
    } cases[] = {
        {"q:\\secret.txt", "rt", {"q:\\secret.txt", "", false, "drive Q: is not mapped to a folder"}},
        {"d:\\..\\secret.txt",
         "rt",
         {"d:\\..\\secret.txt", "", false, "a DOS path may not leave its drive's folder ('..')"}},
        {"d:\\missing.txt",
         "rt",
         {"d:\\missing.txt", d + "/missing.txt", false, "No such file or directory"}},
        {"", "rt", {"", "", false, "it names no file"}},
        // Only plain files are read.
        {"d:\\folder", "rt", {"d:\\folder", d + "/folder", false, "it is a folder, not a file"}},
        {"d:\\zero.pdf", "rt", {"d:\\zero.pdf", "/dev/zero", false, "it is not a plain file"}},
        {"nowhere\\p_pars_2.log",
         "wt",
         {"nowhere\\p_pars_2.log", d + "/nowhere/p_pars_2.log", true, "No such file or directory"}},
    };
    for (const auto& c : cases) {
        tm.machine.open_faults.clear();
        EXPECT_EQ(pc::fopen(c.path, c.mode), nullptr) << c.path;
        ASSERT_EQ(tm.machine.open_faults.size(), 1u) << c.path;
        const pc::OpenFault& got = tm.machine.open_faults[0];
        EXPECT_EQ(got.dos_path, c.fault.dos_path);
        EXPECT_EQ(got.host_path, c.fault.host_path) << c.path;
        EXPECT_EQ(got.writing, c.fault.writing) << c.path;
        EXPECT_EQ(got.reason, c.fault.reason) << c.path;
    }
    tm.machine.open_faults.clear();
    pc::fclose(pc::fopen("secret.txt", "rt"));
    EXPECT_TRUE(tm.machine.open_faults.empty());
}

TEST(DosFile, RedirectedPathOpensTheGivenHostFile) {
    test::TestMachine tm;
    tm.write_file("elsewhere/board.pdf", "mine\n");
    tm.machine.drives.redirect("D:\\WORK\\x.pdf", tm.dir / "elsewhere/board.pdf");
    pc::File* f = pc::fopen("d:\\work\\X.PDF", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "mine\n");
    pc::fclose(f);
}

// --- a file changed while it is open -------------------------------------------

namespace fs = std::filesystem;

// A board of many host reads, written an hour ago as boards are, so that a
// rewrite now shows in its modification time.
const std::string old_board(200'000, 'a');

void write_old(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << old_board;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// The test binary is linked with --wrap=read: once a file is named here,
// every read of it fails with EIO, as a failing disk or a network share
// gone away gives it; all other reads go through.
struct FileId {
    dev_t device;
    ino_t inode;
};
std::optional<FileId> unreadable;

void reads_fail(const fs::path& path) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    unreadable = FileId{st.st_dev, st.st_ino};
}

void replace_by_rename(const fs::path& path) {
    const fs::path other = path.string() + ".new";
    std::ofstream(other, std::ios::binary) << std::string(old_board.size(), 'b');
    fs::rename(other, path);
}

struct ChangeCase {
    const char* name;
    void (*change)(const fs::path& path);
    bool changed;  // reading stops and says so; else the whole old file is read
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

const ChangeCase change_cases[] = {
    {"Untouched", [](const fs::path&) {}, false},
    {"CutShort", [](const fs::path& p) { fs::resize_file(p, 5000); }, true},
    {"Emptied", [](const fs::path& p) { fs::resize_file(p, 0); }, true},
    {"RewrittenSameSize",
     [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string(old_board.size(), 'b'); },
     true},
    {"Appended", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "{"; }, true},
    // The open file is the old one still, read whole; only a new open meets the new one.
    {"ReplacedByRename", replace_by_rename, false},
    // Unchanged, but it cannot be read to the size it had at its open.
    {"ReadFailsBeforeItsEnd", reads_fail, true},
};

class ChangedWhileOpen : public ::testing::TestWithParam<ChangeCase> {
protected:
    void TearDown() override { unreadable.reset(); }
};

// Only bytes of the old version are ever read: the read stops short at the change.
TEST_P(ChangedWhileOpen, ReadingStopsAtTheChangeWithNothingOfTheNewVersion) {
    test::TestMachine tm;
    write_old(tm.dir / "board.pdf");
    pc::File* f = pc::fopen("d:\\board.pdf", "rt");
    ASSERT_NE(f, nullptr);
    const std::string first(1, static_cast<char>(pc::fgetc(f)));
    GetParam().change(tm.dir / "board.pdf");
    const std::string read = first + read_all(f);
    EXPECT_TRUE(old_board.starts_with(read));
    EXPECT_EQ(read.size() < old_board.size(), GetParam().changed);
    EXPECT_EQ(pc::file_changed(f), GetParam().changed);
    EXPECT_NE(pc::feof(f), 0);
    pc::fclose(f);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedWhileOpen, ::testing::ValuesIn(change_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DosFile, IdentityTellsAnotherFileAndAnotherVersion) {
    test::TestMachine tm;
    const fs::path path = tm.dir / "board.pdf";
    write_old(path);
    auto identity_now = [] {
        pc::File* f = pc::fopen("d:\\board.pdf", "rt");
        EXPECT_NE(f, nullptr);
        const pc::FileIdentity identity = f ? pc::file_identity(f) : pc::FileIdentity{};
        if (f) pc::fclose(f);
        return identity;
    };
    const pc::FileIdentity first = identity_now();
    EXPECT_EQ(first.size, old_board.size());
    EXPECT_EQ(identity_now(), first);
    std::ofstream(path, std::ios::binary) << std::string(old_board.size(), 'b');
    const pc::FileIdentity rewritten = identity_now();
    EXPECT_NE(rewritten.mtime_ns, first.mtime_ns);
    EXPECT_EQ(rewritten.inode, first.inode);
    replace_by_rename(path);
    EXPECT_NE(identity_now().inode, first.inode);
}

}  // namespace

extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    struct stat st {};
    if (unreadable && ::fstat(fd, &st) == 0 && st.st_dev == unreadable->device &&
        st.st_ino == unreadable->inode) {
        errno = EIO;
        return -1;
    }
    return __real_read(fd, buffer, count);
}

namespace {

// A write that does not reach the file is kept for the host, once a file,
// whether the byte is refused at once or when the file is closed.
TEST(DosFile, WriteThatFailsIsKeptOnceForTheHost) {
    test::TestMachine tm;
    std::filesystem::create_symlink("/dev/full", tm.dir / "full.log");
    pc::File* f = pc::fopen("full.log", "wt");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 10000; ++i) pc::fputs("line\n", f);
    pc::fclose(f);
    pc::File* good = pc::fopen("good.log", "wt");
    pc::fputs("fine\n", good);
    pc::fclose(good);
    ASSERT_EQ(tm.machine.write_faults.size(), 1u);
    EXPECT_EQ(tm.machine.write_faults[0].host_path, (tm.dir / "full.log").string());
    EXPECT_EQ(tm.machine.write_faults[0].error, ENOSPC);
    EXPECT_EQ(tm.read_file("good.log"), "fine\r\n");
}

}  // namespace
