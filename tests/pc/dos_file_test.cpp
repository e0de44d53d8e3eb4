#include "pc/dos_file.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(pc::fgetc(f), -1);  // stays at the end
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

TEST(DosFile, UnmappablePathsDoNotOpen) {
    test::TestMachine tm;
    tm.write_file("secret.txt", "x");
    EXPECT_EQ(pc::fopen("q:\\secret.txt", "rt"), nullptr);       // no such drive
    EXPECT_EQ(pc::fopen("d:\\..\\secret.txt", "rt"), nullptr);   // leaves the drive
    EXPECT_EQ(pc::fopen("d:\\missing.txt", "rt"), nullptr);
    EXPECT_EQ(pc::fopen("", "rt"), nullptr);
    // Only plain files are read.
    std::filesystem::create_directories(tm.dir / "folder");
    EXPECT_EQ(pc::fopen("d:\\folder", "rt"), nullptr);
    tm.machine.drives.redirect("d:\\zero.pdf", "/dev/zero");
    EXPECT_EQ(pc::fopen("d:\\zero.pdf", "rt"), nullptr);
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

}  // namespace
