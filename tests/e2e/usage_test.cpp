// Bad command lines and serial devices that cannot be used: one line on
// stderr, exit status 2, and nothing drawn.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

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
         "plotter: cannot open serial device " + dir.file("ttyS9") + ": No such file or directory\n"},
        {{"--headless", "--serial", "/dev/null"}, "plotter: /dev/null is not a serial device\n"},
        {{"--simulate", "--headless", "--trace", dir.file("no/such/folder/t.txt")},
         "plotter: cannot write trace file " + dir.file("no/such/folder/t.txt") +
             ": No such file or directory\n"},
    };
    for (const BadStart& c : cases) {
        std::vector<std::string> argv = {e2e::plotter_bin};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const e2e::Finished f = e2e::run(argv, dir.path());
        EXPECT_EQ(f.exit_code, 2) << c.args.back();
        EXPECT_EQ(f.out, "") << c.args.back();
        if (!c.message.empty()) {
            EXPECT_EQ(f.err, c.message);
        }
        EXPECT_EQ(f.err.rfind("plotter: ", 0), 0u) << f.err;
        EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << f.err;
    }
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
    const e2e::Finished f = e2e::run({e2e::plotter_bin, "--simulate"}, dir.path());
    EXPECT_EQ(f.exit_code, 2);
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.err, "plotter: standard input and output must be a terminal (or use --headless)\n");
}

}  // namespace
