// The manual pages: the built pages hold their entries as roff needs them,
// list every option of the programs' own tables and format cleanly, and
// the pieces that build them escape and lay out text as roff needs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/roff.h"
#include "console/main_menu.h"
#include "pc/cp866.h"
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

// The page read back as plain text, with the escapes the pages use undone,
// so that a table's own words can be looked for in it as they are.
std::string plain(const std::string& roff) {
    std::string out;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] != '\\' || i + 1 == roff.size()) {
            out += roff[i];
            continue;
        }
        const char escape = roff[++i];
        if (escape == '-') out += '-';
        if (escape == 'e') out += '\\';
        if (escape != '-' && escape != 'e' && escape != '&') out += std::string("\\") + escape;
    }
    return out;
}

// An option's entry in plain text: its name in bold, its argument in
// italics, its help on the next line.
std::string entry_of(const cli::OptionHelp& o) {
    const std::string heading =
        o.argument.empty() ? ".B --" + o.name : ".BI --" + o.name + " \" " + o.argument + "\"";
    return ".TP\n" + heading + "\n" + o.text + "\n";
}

void expect_entries(const std::string& page, const std::vector<cli::OptionHelp>& options) {
    const std::string text = plain(page);
    for (const cli::OptionHelp& o : options) EXPECT_NE(text.find(entry_of(o)), std::string::npos) << o.name;
}

// Pieces of the built pages as roff needs them: the dashes of an option
// kept as minus signs (a lone hyphen inside a name needs none), backslashes
// escaped, the argument in quotes behind .BI.
struct Snippet {
    const char* page;
    const char* roff;
};

const Snippet snippets[] = {
    {"plotter",
     ".TP\n.BI \\-\\-serial \" DEVICE\"\nserial device the plotter hangs on (default /dev/ttyS1)\n"},
    {"plotter", ".TP\n.B \\-\\-no-view\n"},
    {"plotter",
     ".TP\n.B \\-\\-headless\nno terminal: the screen lives in memory and the keys come from \\-\\-keys; "
     "when they run out the run ends with exit status 3\n"},
    {"plotter",
     ".TP\n.BI \\-\\-board \" FILE\"\nhost file that the plot job reads instead of its board file "
     "(default d:\\ework\\eplotter\\epcad\\ecomm2_p.pdf)\n"},
    {"plotter",
     ".TP\n.B 3\n\\-\\-headless ran out of keys, or gave up waiting for a serial device that went away "
     "(\\-\\-give-up-after)\n"},
    {"plotter", "\nup, down, left, right, home, end, pgup, pgdn, ins, del, f1, "},
    {"plotter-sim", ".TP\n.B \\-\\-no-answer\nnever answer a motion frame\n"},
    {"plotter-sim",
     ".TP\n.BI \\-\\-vanish-for \" MS\"\nstay away MS milliseconds (default 2000; with "
     "\\-\\-vanish-after)\n"},
    {"plotter-sim", ".SH EXIT STATUS\n0 after a signal, 1 on a runtime failure, 2 on bad options.\n"},
};

TEST(ManPage, PagesHoldTheirEntriesAsRoffNeedsThem) {
    for (const Snippet& s : snippets) EXPECT_NE(built_page(s.page).find(s.roff), std::string::npos) << s.roff;
}

TEST(ManPage, PlotterPageListsEveryOptionOfTheTable) {
    const std::string page = built_page("plotter");
    ASSERT_FALSE(page.empty()) << "no page in " << PLOTTER_MAN_DIR;
    expect_entries(page, host::option_help());
    for (const cli::ExitStatusHelp& e : host::exit_status_help())
        EXPECT_NE(plain(page).find(".TP\n.B " + e.status + "\n" + e.meaning + "\n"), std::string::npos)
            << e.status;
    for (const char* part : {"@VERSION@", "@OPTIONS@", "@KEY_NAMES@", "@EXIT_STATUS@"})
        EXPECT_EQ(page.find(part), std::string::npos) << part;
}

TEST(ManPage, SimPageListsEveryOptionOfItsTable) {
    const std::string page = built_page("plotter-sim");
    ASSERT_FALSE(page.empty());
    const std::vector<cli::OptionHelp> options = sim::sim_option_help();
    ASSERT_GE(options.size(), 10u);
    expect_entries(page, options);
    EXPECT_NE(plain(page).find(std::string(".SH EXIT STATUS\n") + sim::sim_exit_status + "\n"),
              std::string::npos);
    for (const char* part : {"@VERSION@", "@OPTIONS@", "@EXIT_STATUS@"})
        EXPECT_EQ(page.find(part), std::string::npos) << part;
}

// The menu is in Russian: the manual page and the README give every entry
// of it, each with its English beside it.
TEST(ManPage, PlotterPageAndReadmeGiveEveryMenuEntry) {
    // Its text, with roff's minus signs as the labels' hyphens.
    const std::string built = built_page("plotter");
    std::string page;
    for (std::size_t i = 0; i < built.size(); ++i) {
        const bool minus = built.compare(i, 2, "\\-") == 0;
        page += minus ? '-' : built[i];
        i += minus ? 1 : 0;
    }
    std::ifstream in(std::string(PLOTTER_SOURCE_DIR) + "/README.md");
    std::ostringstream readme;
    readme << in.rdbuf();
    const std::size_t menu = page.find(".SH MENU\n");
    ASSERT_NE(menu, std::string::npos);
    int entries = 0;
    for (const console::MenuItem* item = console::main_menu; item->label[0] != '\0'; ++item, ++entries) {
        const std::string label = pc::cp866_to_utf8(item->label);
        EXPECT_NE(page.find(label, menu), std::string::npos) << label;
        EXPECT_NE(readme.str().find("\n| " + label + " | "), std::string::npos) << label;
    }
    EXPECT_EQ(entries, 12);
}

// The signals plotter-sim ends on, alike in its help and its page.
TEST(ManPage, SimPageAndHelpNameTheSameSignals) {
    const std::string signals = "(SIGINT, SIGTERM or SIGHUP)";
    EXPECT_NE(built_page("plotter-sim").find(signals), std::string::npos);
    EXPECT_NE(sim::sim_usage().find(signals), std::string::npos);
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
