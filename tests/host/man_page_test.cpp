// The manual pages: the built pages list every option of the programs'
// own tables and format cleanly, and the pieces that build them escape
// and lay out text as roff needs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/roff.h"
#include "process.h"
#include "settings/options.h"
#include "sim/sim_options.h"

namespace {

std::string built_page(const std::string& name) {
    std::ifstream in(std::string(PLOTTER_MAN_DIR) + "/" + name + ".1");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string roff_dashes(const std::string& option) { return cli::roff_text(option); }

// The heading of an option's entry: its name in bold, its argument in italics.
std::string heading_of(const cli::OptionHelp& o) {
    return o.argument.empty() ? ".B " + roff_dashes("--" + o.name) + "\n"
                              : ".BI " + roff_dashes("--" + o.name) + " \" " + o.argument + "\"\n";
}

TEST(ManPage, PlotterPageListsEveryOptionOfTheTable) {
    const std::string page = built_page("plotter");
    ASSERT_FALSE(page.empty()) << "no page in " << PLOTTER_MAN_DIR;
    for (const cli::OptionHelp& o : host::option_help())
        EXPECT_NE(page.find(heading_of(o)), std::string::npos) << o.name;
    for (const cli::ExitStatusHelp& e : host::exit_status_help())
        EXPECT_NE(page.find(".B " + e.status + "\n"), std::string::npos) << e.status;
    for (const char* part : {"@VERSION@", "@OPTIONS@", "@KEY_NAMES@", "@EXIT_STATUS@"})
        EXPECT_EQ(page.find(part), std::string::npos) << part;
}

TEST(ManPage, SimPageListsEveryOptionOfItsTable) {
    const std::string page = built_page("plotter-sim");
    ASSERT_FALSE(page.empty());
    const std::vector<cli::OptionHelp> options = sim::sim_option_help();
    ASSERT_GE(options.size(), 10u);
    for (const cli::OptionHelp& o : options) {
        const std::string name = "--" + o.name;
        const bool flag = page.find("\n.B " + roff_dashes(name) + "\n") != std::string::npos;
        const bool with_argument = page.find("\n.BI " + roff_dashes(name) + " \"") != std::string::npos;
        EXPECT_TRUE(flag || with_argument) << name;
        const std::string entry = std::string("\n") + heading_of(o) + cli::roff_text(o.text) + "\n";
        EXPECT_NE(page.find(entry), std::string::npos) << name;
    }
    EXPECT_NE(page.find("0 after a signal"), std::string::npos);
    const std::string exit_status = std::string(".SH EXIT STATUS\n") + cli::roff_text(sim::sim_exit_status);
    EXPECT_NE(page.find(exit_status + "\n"), std::string::npos);
    for (const char* part : {"@VERSION@", "@OPTIONS@", "@EXIT_STATUS@"})
        EXPECT_EQ(page.find(part), std::string::npos) << part;
}

// groff, where there is one, formats both pages without a warning.
TEST(ManPage, PagesFormatWithoutWarnings) {
    if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
    for (const char* name : {"plotter", "plotter-sim"}) {
        const std::string command =
            std::string("groff -man -k -Tutf8 -ww -z ") + PLOTTER_MAN_DIR + "/" + name + ".1 2>&1";
        const test::Finished groff = test::shell(command);
        EXPECT_EQ(groff.exit_code, 0) << name;
        EXPECT_EQ(groff.out, "") << name;
    }
}

TEST(ManPage, TextIsEscapedForRoff) {
    const std::pair<const char*, const char*> cases[] = {
        {"d:\\work\\board.pdf", "d:\\ework\\eboard.pdf"},
        {".starts with a dot", "\\&.starts with a dot"},
        {"'starts with a quote", "\\&'starts with a quote"},
        {"a\n.second line", "a\n\\&.second line"},
        {"with --simulate only", "with \\-\\-simulate only"},
        {"comma-separated, 0.5 steps", "comma-separated, 0.5 steps"},
    };
    for (auto [text, roff] : cases) EXPECT_EQ(cli::roff_text(text), roff) << text;
}

TEST(ManPage, TableEntriesBecomeTaggedParagraphs) {
    const std::vector<cli::OptionHelp> options = {
        {"svg", "FILE", "write the plot to FILE; it is also rewritten"},
        {"quiet", "", "say nothing"},
    };
    EXPECT_EQ(cli::options_roff(options),
              ".TP\n.BI \\-\\-svg \" FILE\"\nwrite the plot to FILE; it is also rewritten\n"
              ".TP\n.B \\-\\-quiet\nsay nothing\n");
    EXPECT_EQ(cli::exit_status_roff({{"0", "after a signal"}, {"128+N", "ended by --signal N"}}),
              ".TP\n.B 0\nafter a signal\n.TP\n.B 128+N\nended by \\-\\-signal N\n");
}

TEST(ManPage, TemplatePartsAreFilledAndUnknownOnesRefused) {
    std::string error;
    EXPECT_EQ(cli::fill_page("a @X@ b @Y_Z@ mail@host.org @", {{"X", "1"}, {"Y_Z", "2"}}, error),
              "a 1 b 2 mail@host.org @");
    EXPECT_EQ(error, "");
    EXPECT_EQ(cli::fill_page(".SH OPTIONS\n@OPTONS@\n", {{"OPTIONS", ""}}, error), "");
    EXPECT_EQ(error, "the page names a part @OPTONS@ that there is none of");
}

}  // namespace
