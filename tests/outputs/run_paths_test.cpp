// No output of a run is the board, a log of the program's or another
// output: the start is refused before anything is written.
#include "outputs/run_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ClashCase {
    std::vector<std::string> args;  // relative names are in the run's folder
    std::string clash;              // with the folder's path as DIR/
};

// The options as the command line gives them, in `dir`.
host::Options options_of(const std::vector<std::string>& args) {
    const host::ParsedOptions parsed = host::parse_options(args);
    EXPECT_EQ(parsed.error, "");
    return parsed.options;
}

TEST(RunPaths, AnOutputIsNeverTheBoardALogOrAnotherOutput) {
    const test::TempDir dir;
    dir.write("b.pdf", "board");
    dir.write("WORK/Plotter/PCAD/COMM2_P.PDF", "board on drive D:");
    fs::create_symlink("b.pdf", dir.file("link.pdf"));
    const std::string D = fs::canonical(dir.path()).string() + "/";
    const ClashCase cases[] = {
        {{"--simulate", "--svg", "b.pdf", "--board", "b.pdf"},
         "--svg b.pdf is the same file as --board b.pdf"},
        {{"--trace", "link.pdf", "--board", "b.pdf"}, "--trace link.pdf is the same file as --board b.pdf"},
        {{"--trace", "WORK/Plotter/PCAD/COMM2_P.PDF"},
         "--trace WORK/Plotter/PCAD/COMM2_P.PDF is the same file as the board file " + D +
             "WORK/Plotter/PCAD/COMM2_P.PDF"},
        // A new file the board's name would find, ignoring case, once it is made.
        {{"--trace", "WORK/Plotter/PCAD/comm2_p.pdf"},
         "--trace WORK/Plotter/PCAD/comm2_p.pdf is the same file as the board file " + D +
             "WORK/Plotter/PCAD/COMM2_P.PDF"},
        {{"--screen", "p_pars_2.log"},
         "--screen p_pars_2.log is the same file as the log file " + D + "p_pars_2.log"},
        {{"--trace", "P_PARSER.log"},
         "--trace P_PARSER.log is the same file as the log file " + D + "p_parser.log"},
        {{"--trace", "t.txt", "--screen", "t.txt"}, "--screen t.txt is the same file as --trace t.txt"},
        {{"--journal", "b.pdf", "--board", "b.pdf"}, "--journal b.pdf is the same file as --board b.pdf"},
        {{"--trace", "j", "--journal", "j"}, "--journal j is the same file as --trace j"},
        {{"--simulate", "--trace", "plot.svg"}, "--svg plot.svg is the same file as --trace plot.svg"},
        // Without --simulate no drawing is written.
        {{"--trace", "plot.svg"}, ""},
        {{"--trace", "t.txt", "--screen", "s.txt", "--simulate", "--svg", "p.svg"}, ""},
        {{"--trace", "/dev/null", "--screen", "/dev/null"}, ""},
    };
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    for (const ClashCase& c : cases) {
        const host::Options o = options_of(c.args);
        pc::DosDrives drives;
        host::set_up_drives(drives, o);
        EXPECT_EQ(host::output_clash(o, drives), c.clash) << c.args[1];
    }
    fs::current_path(before);
    EXPECT_EQ(dir.read("b.pdf"), "board");
}

}  // namespace
