// The manual pages: the built pages list every option of the programs'
// own tables and format cleanly, and the pieces that build them escape
// and gather text as roff needs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/man_page.h"
#include "host/options.h"
#include "process.h"
#include "sim/sim_options.h"

namespace {

std::string built_page(const std::string& name) {
    std::ifstream in(std::string(PLOTTER_MAN_DIR) + "/" + name + ".1");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The options of plotter-sim's usage text, as "--name".
std::vector<std::string> sim_option_names() {
    std::vector<std::string> names;
    std::istringstream in(sim::sim_usage());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  --", 0) == 0) names.push_back(line.substr(2, line.find(' ', 4) - 2));
    return names;
}

std::string roff_dashes(const std::string& option) { return host::roff_text(option); }

TEST(ManPage, PlotterPageListsEveryOptionOfTheTable) {
    const std::string page = built_page("plotter");
    ASSERT_FALSE(page.empty()) << "no page in " << PLOTTER_MAN_DIR;
    for (const host::OptionHelp& o : host::option_help()) {
        const std::string heading = o.argument.empty()
                                        ? ".B " + roff_dashes("--" + o.name) + "\n"
                                        : ".BI " + roff_dashes("--" + o.name) + " \" " + o.argument + "\"\n";
        EXPECT_NE(page.find(heading), std::string::npos) << o.name;
    }
    for (const host::ExitStatusHelp& e : host::exit_status_help())
        EXPECT_NE(page.find(".B " + e.status + "\n"), std::string::npos) << e.status;
    for (const char* part : {"@VERSION@", "@OPTIONS@", "@KEY_NAMES@", "@EXIT_STATUS@"})
        EXPECT_EQ(page.find(part), std::string::npos) << part;
}

TEST(ManPage, SimPageListsEveryOptionOfItsUsage) {
    const std::string page = built_page("plotter-sim");
    ASSERT_FALSE(page.empty());
    const std::vector<std::string> names = sim_option_names();
    ASSERT_GE(names.size(), 10u);
    for (const std::string& name : names) {
        const bool flag = page.find("\n.B " + roff_dashes(name) + "\n") != std::string::npos;
        const bool with_argument = page.find("\n.BI " + roff_dashes(name) + " \"") != std::string::npos;
        EXPECT_TRUE(flag || with_argument) << name;
    }
    EXPECT_NE(page.find("0 after a signal"), std::string::npos);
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
    for (auto [text, roff] : cases) EXPECT_EQ(host::roff_text(text), roff) << text;
}

TEST(ManPage, UsageEntriesGatherTheirContinuationLines) {
    const std::string usage =
        "Usage: tool [OPTION]...\n"
        "\n"
        "  --svg FILE        write the plot to FILE; it is\n"
        "                    also rewritten\n"
        "  --quiet           say nothing\n"
        "\n"
        "  --not-an-option   after the list\n"
        "Exit status: 0 after a signal,\n"
        "1 on a failure.\n"
        "\n"
        "More.\n";
    EXPECT_EQ(host::sim_options_roff(usage),
              ".TP\n.BI \\-\\-svg \" FILE\"\nwrite the plot to FILE; it is also rewritten\n"
              ".TP\n.B \\-\\-quiet\nsay nothing\n");
    EXPECT_EQ(host::sim_exit_status_roff(usage), "0 after a signal, 1 on a failure.\n");
}

TEST(ManPage, TemplatePartsAreFilledAndUnknownOnesRefused) {
    std::string error;
    EXPECT_EQ(host::fill_page("a @X@ b @Y_Z@ mail@host.org @", {{"X", "1"}, {"Y_Z", "2"}}, error),
              "a 1 b 2 mail@host.org @");
    EXPECT_EQ(error, "");
    EXPECT_EQ(host::fill_page(".SH OPTIONS\n@OPTONS@\n", {{"OPTIONS", ""}}, error), "");
    EXPECT_EQ(error, "the page names a part @OPTONS@ that there is none of");
}

}  // namespace
