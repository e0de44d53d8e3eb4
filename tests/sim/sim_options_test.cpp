/*
 * Checks how the simulator's command line becomes options, and how those become the controller's
 * settings and the plan for vanishing. Every command line goes through parse, which yields either
 * options or an error text. Accepted options are then read directly or handed to
 * controller_settings and vanish_plan, where defaults and combined effects show. Refused lines are
 * held to their exact message, and the help text is checked against the table of options it
 * describes.
 */
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace {

// Puts a program name in front, because the parser takes its arguments as main does, with the
// first entry not an option. The vector is taken by value, so the insertion leaves a case's own
// arguments alone. It holds exactly argc pointers with no null after them, so the count is the
// only end the parser can go by.
sim::ParsedOptions parse(std::vector<const char*> args) {
    args.insert(args.begin(), "plotter-sim");
    return sim::parse_sim_options(static_cast<int>(args.size()), args.data());
}

TEST(SimOptions, DefaultsServeAPromptControllerIntoPlotterSimSvg) {
    const auto parsed = parse({});
    // Asserted and not just expected, since the lines below dereference the options.
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->svg_path, "plotter-sim.svg");
    EXPECT_TRUE(parsed.options->frames_path.empty());
    const sim::Settings s = sim::controller_settings(*parsed.options);
    EXPECT_EQ(s.step_rate, 0);
    EXPECT_TRUE(s.answer);
    EXPECT_EQ(s.answers_per_frame, 1);
    EXPECT_EQ(s.chatter_after_us, 0u);
    // Zero stands for no vanishing. It cannot be mistaken for a request, as --vanish-after refuses
    // 0.
    EXPECT_EQ(sim::vanish_plan(*parsed.options).after_frames, 0u);
}

// The predicate is a std::function so that every row can bring its own lambda, from a single field
// to a whole vanish plan.
struct GoodCase {
    std::vector<const char*> args;
    std::function<bool(const sim::SimOptions&)> holds;
};

TEST(SimOptions, AcceptsEveryOption) {
    // Values are given both as a separate argument and after '='. Two rows join --help to
    // combinations refused without it, --vanish-for without --vanish-after and --no-answer with
    // --answer-twice: asking for help goes before the checks between options.
    const std::vector<GoodCase> cases = {
        {{"--svg", "a.svg"}, [](auto& o) { return o.svg_path == "a.svg"; }},
        {{"--svg=b.svg"}, [](auto& o) { return o.svg_path == "b.svg"; }},
        {{"--frames", "f.txt"}, [](auto& o) { return o.frames_path == "f.txt"; }},
        {{"--link", "/tmp/ttyPLOT"}, [](auto& o) { return o.link_path == "/tmp/ttyPLOT"; }},
        {{"--step-rate", "250.5"}, [](auto& o) { return o.step_rate == 250.5; }},
        {{"--step-rate=0"}, [](auto& o) { return o.step_rate == 0; }},
        {{"--no-answer"}, [](auto& o) { return o.no_answer; }},
        {{"--answer-twice"}, [](auto& o) { return o.answer_twice; }},
        {{"--chatter"}, [](auto& o) { return o.chatter; }},
        {{"--garble", "5"}, [](auto& o) { return o.garble_every == 5u; }},
        {{"--baud-pace"}, [](auto& o) { return o.baud_pace; }},
        {{"--vanish-after", "12"},
         [](auto& o) {
             // With only the frame count given, the rest of the plan is filled in: one vanishing,
             // between frames, for 2000 ms.
             const sim::VanishPlan p = sim::vanish_plan(o);
             return p.after_frames == 12u && !p.mid_frame && p.times == 1u && p.absent_ms == 2000u;
         }},
        {{"--vanish-after", "3", "--vanish-mid-frame", "--vanish-for", "0", "--vanish-times", "4"},
         [](auto& o) {
             // A --vanish-for of 0 that was asked for stays 0 and does not fall back to the 2000
             // ms default.
             const sim::VanishPlan p = sim::vanish_plan(o);
             return p.after_frames == 3u && p.mid_frame && p.times == 4u && p.absent_ms == 0u;
         }},
        {{"--vanish-for=750", "--vanish-after=1"}, [](auto& o) { return o.vanish_for_ms == 750u; }},
        {{"--vanish-for", "5", "--help"}, [](auto& o) { return o.help; }},
        {{"--help"}, [](auto& o) { return o.help; }},
        {{"-h"}, [](auto& o) { return o.help; }},
        {{"--no-answer", "--answer-twice", "--help"}, [](auto& o) { return o.help; }},
        {{"--version"}, [](auto& o) { return o.version; }},
    };
    for (const GoodCase& c : cases) {
        const auto parsed = parse(c.args);
        // Ends the test at the first refused row, because the predicate needs options to look at.
        ASSERT_TRUE(parsed.options) << c.args[0] << ": " << parsed.error;
        EXPECT_TRUE(c.holds(*parsed.options)) << c.args[0];
    }
}

// Follows the options one step further, into the controller's settings: --answer-twice raises the
// answers per frame from 1 to 2, and --chatter turns a delay of 0 into a positive one, whose
// length is left open here.
TEST(SimOptions, SettingsFollowTheBehaviourOptions) {
    const auto twice = parse({"--answer-twice", "--step-rate", "100", "--chatter"});
    ASSERT_TRUE(twice.options);
    const sim::Settings s = sim::controller_settings(*twice.options);
    EXPECT_EQ(s.answers_per_frame, 2);
    EXPECT_EQ(s.step_rate, 100);
    EXPECT_GT(s.chatter_after_us, 0u);
    const auto silent = parse({"--no-answer"});
    ASSERT_TRUE(silent.options);
    // Silence is told by this flag and not by a count of zero answers.
    EXPECT_FALSE(sim::controller_settings(*silent.options).answer);
}

// The message is the whole error text, so rewording one in the parser means changing its row here.
struct BadCase {
    std::vector<const char*> args;
    std::string message;
};

TEST(SimOptions, RejectsBadCommandLinesWithAReason) {
    // A value that is absent, empty after '=', or followed by another option gives the same
    // complaint, yet '-1' is taken as a value and reaches the number check. 'inf' and 'nan' are
    // refused although strtod would read them, and '+4' although it is a whole number. The later
    // rows break rules between options, and the last one needs the folder of the link to exist,
    // the part before the final slash.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"-x"}, "unknown option '-x' (see --help)"},
        {{"stray"}, "unexpected argument 'stray' (see --help)"},
        {{"--svg"}, "option '--svg' needs an argument (FILE)"},
        {{"--svg="}, "option '--svg' needs an argument (FILE)"},
        {{"--svg", "--chatter"}, "option '--svg' needs an argument (FILE)"},
        {{"--svg", "a.svg", "--svg", "b.svg"}, "option '--svg' given twice"},
        {{"--step-rate", "-1"}, "--step-rate: expected a number of steps per second, 0 or more, got '-1'"},
        {{"--step-rate", "fast"},
         "--step-rate: expected a number of steps per second, 0 or more, got 'fast'"},
        {{"--step-rate", "10x"}, "--step-rate: expected a number of steps per second, 0 or more, got '10x'"},
        {{"--step-rate", "inf"}, "--step-rate: expected a number of steps per second, 0 or more, got 'inf'"},
        {{"--step-rate", "nan"}, "--step-rate: expected a number of steps per second, 0 or more, got 'nan'"},
        {{"--garble", "0"}, "--garble: expected a whole number of frames, 1 or more, got '0'"},
        {{"--garble", "-3"}, "--garble: expected a whole number of frames, 1 or more, got '-3'"},
        {{"--garble", "2.5"}, "--garble: expected a whole number of frames, 1 or more, got '2.5'"},
        {{"--chatter=maybe"},
         "'chatter' is a flag: expected true or false (or yes/no, on/off, 1/0), got 'maybe'"},
        {{"--vanish-after", "0"}, "--vanish-after: expected a whole number of frames, 1 or more, got '0'"},
        {{"--vanish-after", "+4"}, "--vanish-after: expected a whole number of frames, 1 or more, got '+4'"},
        {{"--vanish-after", "1", "--vanish-for", "-1"},
         "--vanish-for: expected a whole number of milliseconds, 0 or more, got '-1'"},
        {{"--vanish-after", "1", "--vanish-times", "0"},
         "--vanish-times: expected a whole number, 1 or more, got '0'"},
        {{"--vanish-mid-frame"}, "--vanish-mid-frame needs --vanish-after"},
        {{"--vanish-for", "100"}, "--vanish-for needs --vanish-after"},
        {{"--vanish-times", "2"}, "--vanish-times needs --vanish-after"},
        {{"--no-answer", "--answer-twice"}, "--no-answer and --answer-twice cannot be used together"},
        {{"--link", "/nonexistent-folder/serial/by-id/usb-plotter"},
         "--link /nonexistent-folder/serial/by-id/usb-plotter: no folder /nonexistent-folder/serial/by-id"},
    };
    for (const BadCase& c : cases) {
        const auto parsed = parse(c.args);
        EXPECT_FALSE(parsed.options) << c.args[0];
        EXPECT_EQ(parsed.error, c.message) << c.args[0];
        // Holds every error to a single line, including those of rows added later.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

TEST(SimOptions, HelpNamesEveryOptionWithinEightyColumns) {
    const std::string help = sim::sim_usage();
    for (const cli::OptionHelp& o : sim::sim_option_help()) {
        // Rebuilds the left column of an entry: a name svg with the argument FILE gives '  --svg
        // FILE  ', and a flag has no argument part.
        const std::string left = "  --" + o.name + (o.argument.empty() ? "" : " " + o.argument) + "  ";
        // The newline in front ties the entry to the start of a line, and the two closing spaces
        // keep a name from matching as the beginning of a longer one.
        EXPECT_NE(help.find("\n" + left), std::string::npos) << o.name;
    }
    EXPECT_NE(help.find("\nExit status: 0 after a signal"), std::string::npos);
    // The signals it ends on, as the manual page has them.
    EXPECT_NE(help.find("(SIGINT, SIGTERM or SIGHUP)"), std::string::npos) << help;
    std::istringstream lines(help);
    // The limit is 79, one less than the eighty columns, and getline has already dropped the
    // newline from the count.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
