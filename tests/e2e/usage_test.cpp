// Bad command lines, bad settings files and serial devices that cannot be
// used: one line on stderr, exit status 2, and nothing drawn; and the
// settings file under the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e_support.h"

namespace {

// One command line and the exact stderr it must give. An empty message switches off the exact
// comparison in the first test below; the settings file test always compares, so its cases need
// the full text.
struct BadStart {
    std::vector<std::string> args;
    std::string message;
};

TEST(Usage, BadStartsEndWithStatusTwoAndOneLine) {
    e2e::TempDir dir;
    const BadStart cases[] = {
        {{"--bogus"}, "plotter: unknown option '--bogus' (see --help)\n"},
        {{"--fast"}, "plotter: --fast needs --simulate\n"},
        {{"--keys", "up,sideways"}, ""},  // the message lists the key names
        {{"--headless", "--serial", dir.file("ttyS9")},
         "plotter: cannot open serial device " + dir.file("ttyS9") +
             ": No such file or directory (--list-ports shows this machine's serial ports)\n"},
        {{"--headless", "--serial", "/dev/null"}, "plotter: /dev/null is not a serial device\n"},
        {{"--simulate", "--headless", "--trace", dir.file("no/such/folder/t.txt")},
         "plotter: cannot write trace file " + dir.file("no/such/folder/t.txt") +
             ": No such file or directory\n"},
    };
    // Each case goes through the same checks, and c.args.back() names it when one fails, so a case
    // needs at least one argument.
    for (const BadStart& c : cases) {
        std::vector<std::string> argv = {e2e::plotter_bin};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const e2e::Finished f = e2e::run(argv, dir.path());
        EXPECT_EQ(f.exit_code, 2) << c.args.back();
        EXPECT_EQ(f.out, "") << c.args.back();
        // Without an exact text the two checks below still hold the output to the program's prefix
        // and to a single line.
        if (!c.message.empty()) {
            EXPECT_EQ(f.err, c.message);
        }
        // With start position 0, rfind can match only at the very beginning, so this is a prefix
        // test.
        EXPECT_EQ(f.err.rfind("plotter: ", 0), 0u) << f.err;
        // The first newline must also be the last character: "plotter: x\n" has 11 characters and
        // its newline at index 10, while a second line would put the first newline earlier. Empty
        // stderr would pass here, as both sides become npos; the prefix check above catches it.
        EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << f.err;
    }
}

// A run with the settings file at the usual place of XDG_CONFIG_HOME `config`.
e2e::Finished run_with_settings(const e2e::TempDir& dir, const std::string& config,
                                const std::vector<std::string>& args) {
    // env sets the variable for this one child, so the test process keeps its own environment and
    // no other test sees the change.
    std::vector<std::string> argv = {"/usr/bin/env", "XDG_CONFIG_HOME=" + config, e2e::plotter_bin};
    argv.insert(argv.end(), args.begin(), args.end());
    return e2e::run(argv, dir.path());
}

// Gives each test a fresh folder with a valid settings file that makes a plain run simulated,
// headless and traced. A test that needs other settings overwrites the file before calling run().
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // run() passes "config" as XDG_CONFIG_HOME, so these folder names must stay in step with
        // it and with the settings path below.
        std::filesystem::create_directories(dir.path() / "config" / "plotter");
        dir.write("config/plotter/plotter.conf",
                  "# the simulated plotter, scripted\nsimulate = yes\nheadless = yes\nfast = yes\n"
                  "trace = " +
                      dir.file("file.trace") + "\n");
    }
    e2e::Finished run(const std::vector<std::string>& args) const {
        return run_with_settings(dir, dir.file("config"), args);
    }
    e2e::TempDir dir;
    // Members are initialised in the order of their declaration, and this one calls dir.file(), so
    // it must stay after dir.
    const std::string settings = dir.file("config/plotter/plotter.conf");
};

TEST_F(SettingsFile, SetsTheRunAndTheCommandLineWins) {
    e2e::Finished f = run({"--keys", "down"});
    EXPECT_EQ(f.exit_code, 3) << f.err;  // headless, its keys run out
    EXPECT_TRUE(std::filesystem::exists(dir.file("file.trace")));
    // Removed so that its absence after the next run proves that --trace replaced the file's
    // setting instead of adding a second trace.
    std::filesystem::remove(dir.file("file.trace"));

    f = run({"--keys", "down", "--trace", dir.file("line.trace")});
    EXPECT_EQ(f.exit_code, 3) << f.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("line.trace")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("file.trace")));

    // Without the file the run wants a terminal it has not got.
    f = run({"--keys", "down", "--no-config"});
    EXPECT_EQ(f.exit_code, 2);
    EXPECT_EQ(f.err, "plotter: standard input and output must be a terminal (or use --headless)\n");
}

TEST_F(SettingsFile, BadLinesAndMissingFilesEndWithStatusTwoAndTheirName) {
    // The first two lines are valid and the bad value stands on the third, which is where the
    // ":3:" in the expected message comes from.
    dir.write("other.conf", "simulate = yes\nheadless = yes\nstep-rate = quick\n");
    const BadStart cases[] = {
        {{"--config", dir.file("other.conf")},
         "plotter: " + dir.file("other.conf") +
             ":3: --step-rate: expected a number of steps per second, 0 or more, got 'quick'\n"},
        {{"--config", dir.file("missing.conf")},
         "plotter: cannot read the settings file '" + dir.file("missing.conf") +
             "': No such file or directory\n"},
        {{"--config", dir.file("other.conf"), "--no-config"},
         "plotter: --config and --no-config exclude each other\n"},
    };
    for (const BadStart& c : cases) {
        // The fixture's valid settings file is still in place during these runs, so status 2 also
        // shows that it does not stand in for a bad or missing --config file.
        const e2e::Finished f = run(c.args);
        EXPECT_EQ(f.exit_code, 2) << c.message;
        EXPECT_EQ(f.err, c.message);
        EXPECT_EQ(f.out, "");
    }
    dir.write("config/plotter/plotter.conf", "simulate = yes\nserial /dev/ttyUSB0\n");
    const e2e::Finished f = run({"--keys", "down"});
    EXPECT_EQ(f.exit_code, 2);
    EXPECT_EQ(f.err, "plotter: " + settings + ":2: expected 'name = value' (or a '#' comment)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("file.trace")));
    // --help still helps, and says where the file is read.
    const e2e::Finished help = run({"--help"});
    // The broken settings file is still there, so this covers --help in the very situation where a
    // normal run is refused.
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find(settings), std::string::npos) << help.out;
}

TEST(Usage, HelpAndVersion) {
    e2e::TempDir dir;
    const e2e::Finished help = e2e::run({e2e::plotter_bin, "--help"}, dir.path());
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind("Usage: plotter [OPTION]...\n", 0), 0u);
    const e2e::Finished version = e2e::run({e2e::plotter_bin, "--version"}, dir.path());
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("plotter ", 0), 0u);
}

TEST(Usage, TerminalModeNeedsATerminal) {
    e2e::TempDir dir;
    // --simulate takes the serial device out of the question, so the terminal check is what ends
    // this run.
    const e2e::Finished f = e2e::run({e2e::plotter_bin, "--simulate"}, dir.path());
    EXPECT_EQ(f.exit_code, 2);
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.err, "plotter: standard input and output must be a terminal (or use --headless)\n");
}

}  // namespace

// After two jobs (one ended with Esc, one finished) the history has a line
// for each, naming the board, its device and how the job ended; -V is
// --version.
TEST(Usage, HistoryHasALineForEachJob) {
    e2e::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the plotter opens it.
    std::ofstream(dir.file("small.pdf")) << e2e::four_pads_and_a_wire;
    const std::string to_test = "down,down,down,down,down,down,down,down,down,down,enter";
    // The board is given relative to the working folder, while the history is expected to show its
    // full path. After the job stopped with esc, the remaining keys run the second one and leave
    // the program.
    const e2e::Finished jobs = e2e::run({e2e::plotter_bin, "--simulate", "--fast", "--headless", "--board",
                                         "small.pdf", "--keys", to_test + ",space@8,esc@8,enter,down,enter"},
                                        dir.path());
    // A headless run whose keys run out ends with 3, as in the settings test, so 0 means the key
    // list reached a regular exit.
    ASSERT_EQ(jobs.exit_code, 0) << jobs.err;
    // A new process prints the history, so the entries must have outlived the one that ran the
    // jobs.
    const e2e::Finished history = e2e::run({e2e::plotter_bin, "--history"}, dir.path());
    ASSERT_EQ(history.exit_code, 0) << history.err;
    const std::vector<std::string> lines = e2e::lines_of(history.out);
    // Has to be an ASSERT, because lines[0] and lines[1] are read below.
    ASSERT_EQ(lines.size(), 2u) << history.out;
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(dir.file("small.pdf") + "  sha256:"), std::string::npos) << line;
        EXPECT_NE(line.find("  simulated  "), std::string::npos) << line;
    }
    // The oldest job comes first: the one ended with Esc, then the finished one.
    EXPECT_NE(lines[0].find("  Esc at frame "), std::string::npos) << lines[0];
    // "  finished" is 10 characters long, two spaces and eight letters, so this compares the end
    // of the line; change the number together with the text.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 10), "  finished") << lines[1];
    const e2e::Finished version = e2e::run({e2e::plotter_bin, "-V"}, dir.path());
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("plotter ", 0), 0u) << version.out;
}
