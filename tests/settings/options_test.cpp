// The host's command line: what good lines set, and the one-line reason
// that every bad line gets.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/options.h"

namespace {

using host::parse_options;

// An empty error string is how parse_options reports success. The ASSERT on it ends the test at
// once, since the option values have no use to check after a refusal.
TEST(Options, NoArgumentsGiveTheDefaults) {
    const host::ParsedOptions p = parse_options({});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.serial, "/dev/ttyS1");
    EXPECT_EQ(p.options.svg, "plot.svg");
    EXPECT_FALSE(p.options.simulate);
    EXPECT_FALSE(p.options.headless);
    EXPECT_FALSE(p.options.no_view);
    EXPECT_TRUE(p.options.keys.empty());
    EXPECT_EQ(p.options.on_reconnect, host::OnReconnect::wait);
    // Ten minutes, as the option counts in seconds.
    EXPECT_EQ(p.options.give_up_after_s, 600u);
    EXPECT_EQ(p.options.order, "file");
}

// --fast, --svg and --step-rate are refused without --simulate, so this line has to carry it. It
// also mixes the two ways to give a value: --svg=out.svg in one argument, --trace t.log in two.
TEST(Options, GoodLinesSetWhatTheySay) {
    const host::ParsedOptions p =
        parse_options({"--simulate", "--fast", "--svg=out.svg", "--trace", "t.log", "--headless", "--keys",
                       "down,enter", "--screen", "s.txt", "--step-rate", "250.5", "--no-view"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.simulate);
    EXPECT_TRUE(p.options.fast);
    EXPECT_TRUE(p.options.headless);
    EXPECT_TRUE(p.options.no_view);
    EXPECT_EQ(p.options.svg, "out.svg");
    EXPECT_EQ(p.options.trace, "t.log");
    EXPECT_EQ(p.options.screen, "s.txt");
    // 250.5 has an exact binary form, so plain equality holds here; a value such as 0.1 could fail
    // if the two sides differ in precision.
    EXPECT_EQ(p.options.step_rate, 250.5);
    // A key name may stand for more than one byte: these two names give three, 0 and 80 for down,
    // then 13 for enter.
    EXPECT_EQ(p.options.keys, (std::vector<std::uint8_t>{0, 80, 13}));
}

// The order is kept as the word given, not as an enumerator. A word outside these three is
// refused, as BadOptions checks with 'shortest'.
TEST(Options, OrderNamesOneOfThePlotOrders) {
    for (const char* order : {"file", "short", "nearest"})
        EXPECT_EQ(parse_options({"--order", order}).options.order, order);
}

// The word continue is a C++ keyword and cannot name an enumerator, so it maps to go_on.
TEST(Options, OnReconnectWaitsOrContinues) {
    EXPECT_EQ(parse_options({"--on-reconnect", "continue"}).options.on_reconnect, host::OnReconnect::go_on);
    EXPECT_EQ(parse_options({"--on-reconnect=wait"}).options.on_reconnect, host::OnReconnect::wait);
}

// Whole seconds; 0 waits for ever.
TEST(Options, GiveUpAfterTakesWholeSeconds) {
    EXPECT_EQ(parse_options({"--give-up-after", "30"}).options.give_up_after_s, 30u);
    EXPECT_EQ(parse_options({"--give-up-after=0"}).options.give_up_after_s, 0u);
    // The largest value accepted, 100 days of 86400 seconds; BadOptions checks that one second
    // more is refused.
    EXPECT_EQ(parse_options({"--give-up-after", "8640000"}).options.give_up_after_s, 8'640'000u);
}

TEST(Options, SerialDeviceInBothSpellings) {
    EXPECT_EQ(parse_options({"--serial", "/dev/ttyUSB0"}).options.serial, "/dev/ttyUSB0");
    EXPECT_EQ(parse_options({"--serial=/dev/ttyUSB1"}).options.serial, "/dev/ttyUSB1");
}

// Gives each test a folder of its own under the system's temporary one, with an empty folder
// "boards" and a plain file "board.pdf" in it. The folder's name takes the test's name but not its
// suite's, so tests on this fixture and on those derived from it need different names to stay
// apart when run side by side.
class OptionsWithFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("host-options-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Creates the test's folder and "boards" in one call, and does not fail if an earlier run
        // left them behind.
        std::filesystem::create_directories(dir / "boards");
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before the test's own code looks at it.
        std::ofstream(dir / "board.pdf") << "{COMPONENT\n";
    }
    // Takes along whatever the test added, such as a FIFO or a settings file; a FIFO is unlinked
    // without being opened, so this cannot block.
    void TearDown() override { std::filesystem::remove_all(dir); }
    // A string and not a path, so that it can go into an argument list and be joined into the
    // expected messages as it is.
    std::string path(const char* name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

// The value of --drive has an '=' of its own. In --drive=E=DIR the first '=' ends the option's
// name and the rest, E=DIR, is the value, the same as when it comes as a separate argument.
TEST_F(OptionsWithFiles, DrivesAreRepeatableAndUpperCased) {
    const host::ParsedOptions p = parse_options({"--drive", "c=" + path("boards"), "--drive=E=" + path(".")});
    ASSERT_EQ(p.error, "");
    // Must end the test on a wrong count, as the lines below index the list.
    ASSERT_EQ(p.options.drives.size(), 2u);
    EXPECT_EQ(p.options.drives[0].letter, 'C');
    EXPECT_EQ(p.options.drives[0].folder, path("boards"));
    EXPECT_EQ(p.options.drives[1].letter, 'E');
}

// The file is looked at while the options are parsed, so a bad path is refused before any session
// starts, and each kind of bad path has its own message.
TEST_F(OptionsWithFiles, BoardFileMustBeReadable) {
    EXPECT_EQ(parse_options({"--board", path("board.pdf")}).options.board, path("board.pdf"));
    EXPECT_EQ(parse_options({"--board", path("missing.pdf")}).error,
              "--board: cannot open '" + path("missing.pdf") + "': No such file or directory");
    EXPECT_EQ(parse_options({"--board", path("boards")}).error,
              "--board: '" + path("boards") + "' is a folder, not a board file");
    // A FIFO neither hangs the check nor passes it.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here: a check that opened it that way would hang this test, not fail it.
    EXPECT_EQ(parse_options({"--board", path("pipe")}).error,
              "--board: '" + path("pipe") + "' is not a plain file");
    // /dev/null can be opened and read without error, so it is the kind of file that has to be
    // checked, not just whether it opens.
    EXPECT_EQ(parse_options({"--board", "/dev/null"}).error, "--board: '/dev/null' is not a plain file");
}

// Unlike --board, --journal accepts a path where nothing exists: the fixture makes no job.journal.
// A path that does exist has to be a plain file.
TEST_F(OptionsWithFiles, JournalIsAPlainFileOrNoneYet) {
    const host::ParsedOptions p =
        parse_options({"--journal", path("job.journal"), "--resume", "--from-origin"});
    // --from-origin is refused without --resume, so the two are given together.
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.journal, path("job.journal"));
    EXPECT_TRUE(p.options.resume);
    EXPECT_TRUE(p.options.from_origin);
    EXPECT_TRUE(parse_options({"--no-journal"}).options.no_journal);
    EXPECT_EQ(parse_options({"--journal", path("boards")}).error,
              "--journal: '" + path("boards") + "' is a folder, not a file");
    // The name "pipe" can be used again because each test has its own folder; mkfifo fails on a
    // name that exists.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(parse_options({"--journal", path("pipe")}).error,
              "--journal: '" + path("pipe") + "' is not a plain file");
    // An empty argument counts as a missing one, just as "--serial=" does in BadOptions.
    EXPECT_EQ(parse_options({"--journal", ""}).error, "option '--journal' needs an argument (FILE)");
}

// One case for each way a drive can be wrong: no '=' after the letter, no letter, no such folder,
// and a letter used twice.
TEST_F(OptionsWithFiles, BadDrives) {
    EXPECT_EQ(parse_options({"--drive", "D:" + path("boards")}).error,
              "--drive: expected L=DIR (a drive letter and a folder), got 'D:" + path("boards") + "'");
    EXPECT_EQ(parse_options({"--drive", "1=" + path("boards")}).error,
              "--drive: expected L=DIR (a drive letter and a folder), got '1=" + path("boards") + "'");
    EXPECT_EQ(parse_options({"--drive", "D=" + path("nowhere")}).error,
              "--drive: '" + path("nowhere") + "' is not a folder");
    // Letters are compared after upper-casing, so d and D are the same drive, and the message
    // names it in upper case.
    EXPECT_EQ(parse_options({"--drive", "d=" + path("boards"), "--drive", "D=" + path("boards")}).error,
              "--drive: drive D: given twice");
}

// A command line and the whole text of its refusal, compared exactly: a change of wording in the
// parser needs the same change in the table below.
struct BadLine {
    std::vector<std::string> args;
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadLine. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadLine& line, std::ostream* out) {
    for (const std::string& arg : line.args) *out << arg << ' ';
}

// Not built on OptionsWithFiles, so the lines in the table must fail without any file having been
// prepared.
class BadOptions : public ::testing::TestWithParam<BadLine> {};

// The search for a newline also guards the table: an expected text that held one would match the
// parser's and still fail here.
TEST_P(BadOptions, GiveOneLineReason) {
    const host::ParsedOptions p = parse_options(GetParam().args);
    EXPECT_EQ(p.error, GetParam().error);
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
}

// Some lines mark where a rule ends. --trace does not take a following --headless as its FILE, yet
// --step-rate and --give-up-after do take -1 and refuse it as out of range. -h and --help are one
// option, so the pair counts as given twice, and -help is not read as -h with more letters.
// --fast=no followed by --fast is a repeat although the first turns the flag off. The long run of
// nines is more than 64 bits can hold and must be refused, not wrapped into the range.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadOptions,
    ::testing::Values(
        BadLine{{"--bogus"}, "unknown option '--bogus' (see --help)"},
        BadLine{{"-x"}, "unknown option '-x' (see --help)"},
        BadLine{{"-help"}, "unknown option '-help' (see --help)"},
        BadLine{{"-h", "--help"}, "option '--help' given twice"},
        BadLine{{"board.pdf"}, "unexpected argument 'board.pdf' (see --help)"},
        BadLine{{"--"}, "unexpected argument '--' (see --help)"},
        BadLine{{"--serial"}, "option '--serial' needs an argument (DEVICE)"},
        BadLine{{"--serial="}, "option '--serial' needs an argument (DEVICE)"},
        BadLine{{"--trace", "--headless"}, "option '--trace' needs an argument (FILE)"},
        BadLine{{"--headless=maybe"},
                "'headless' is a flag: expected true or false (or yes/no, on/off, 1/0), got 'maybe'"},
        BadLine{{"--seral", "/dev/ttyUSB0"},
                "unknown option '--seral'; did you mean '--serial'? (see --help)"},
        BadLine{{"--no-veiw"}, "unknown option '--no-veiw'; did you mean '--no-view'? (see --help)"},
        BadLine{{"--fast=no", "--fast"}, "option '--fast' given twice"},
        BadLine{{"--screen", "a", "--screen", "b"}, "option '--screen' given twice"},
        BadLine{{"--fast"}, "--fast needs --simulate"}, BadLine{{"--svg", "x.svg"}, "--svg needs --simulate"},
        BadLine{{"--step-rate", "10"}, "--step-rate needs --simulate"},
        BadLine{{"--simulate", "--serial", "/dev/ttyS0"}, "--serial and --simulate exclude each other"},
        BadLine{{"--simulate", "--step-rate", "-1"},
                "--step-rate: expected a number of steps per second, 0 or more, got '-1'"},
        BadLine{{"--simulate", "--step-rate", "fast"},
                "--step-rate: expected a number of steps per second, 0 or more, got 'fast'"},
        BadLine{{"--keys", "down,,enter"}, "--keys: empty entry in the list"},
        BadLine{{"--on-reconnect", "go"}, "--on-reconnect: expected 'wait' or 'continue', got 'go'"},
        BadLine{{"--order", "shortest"}, "--order: expected 'file', 'short' or 'nearest', got 'shortest'"},
        BadLine{{"--from-origin"}, "--from-origin needs --resume"},
        BadLine{{"--journal", "j", "--no-journal"}, "--journal and --no-journal exclude each other"},
        BadLine{{"--resume", "--no-journal"}, "--resume and --no-journal exclude each other"},
        BadLine{{"--give-up-after", "1.5"},
                "--give-up-after: expected whole seconds from 0 to 8640000, got '1.5'"},
        BadLine{{"--give-up-after", "-1"},
                "--give-up-after: expected whole seconds from 0 to 8640000, got '-1'"},
        BadLine{{"--give-up-after", "8640001"},
                "--give-up-after: expected whole seconds from 0 to 8640000, got '8640001'"},
        BadLine{{"--give-up-after", "99999999999999999999999"},
                "--give-up-after: expected whole seconds from 0 to 8640000, got '99999999999999999999999'"}),
    [](const ::testing::TestParamInfo<BadLine>& info) {
        // "3_serial_": the case's number and its options, as a test name.
        std::string name = std::to_string(info.index);
        // GoogleTest allows only letters, digits and underscores in these names, so the rest
        // become underscores. The first case, --bogus at index 0, gives "0___bogus": the index,
        // one separator, two for the dashes, then the word.
        for (const std::string& arg : info.param.args) {
            name += '_';
            // The cast matters where char is signed: std::isalnum is undefined for a negative
            // value other than EOF.
            for (char c : arg) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        // Names must differ within the suite. Different arguments can turn into the same text once
        // their signs are replaced, so the leading index is what keeps them apart.
        return name;
    });

// The settings file under the command line: a folder with the file at the
// usual place, and boards to name.
class Settings : public OptionsWithFiles {
protected:
    // Writes the text as the settings file, then parses the arguments with that file as the one at
    // the usual place. Opening the stream empties the file first, so a test may call this again
    // and again, each time with only the new text in force.
    host::ParsedOptions read(const std::string& text, const std::vector<std::string>& args = {}) {
        std::ofstream(dir / "plotter.conf") << text;
        return host::read_options(args, path("plotter.conf"));
    }
};

// Settings have the names of the long options without the dashes, and take the same values. A
// drive's value holds an '=' here too, so only the first one on the line separates name from
// value.
TEST_F(Settings, TheFileSetsWhatTheCommandLineLeaves) {
    const host::ParsedOptions p = read(
        "serial = /dev/ttyUSB0\nno-view = yes\nheadless = false\n"
        "drive = D=" +
        path("boards") + "\non-reconnect = continue\norder = short\n");
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.serial, "/dev/ttyUSB0");
    EXPECT_TRUE(p.options.no_view);
    EXPECT_FALSE(p.options.headless);
    ASSERT_EQ(p.options.drives.size(), 1u);
    EXPECT_EQ(p.options.drives[0].folder, path("boards"));
    EXPECT_EQ(p.options.on_reconnect, host::OnReconnect::go_on);
    EXPECT_EQ(p.options.order, "short");
}

// Three rules meet here: an option given in both places takes the command line's value, one that
// the command line excludes is dropped from the file's, and drives are merged letter by letter.
TEST_F(Settings, TheCommandLineWins) {
    const std::string file = "serial = /dev/ttyUSB0\ndrive = D=" + path("boards") +
                             "\ndrive = E=" + path("boards") + "\nboard = " + path("board.pdf") + "\n";
    // An option of the command line replaces the file's.
    EXPECT_EQ(read(file, {"--serial", "/dev/ttyUSB1"}).options.serial, "/dev/ttyUSB1");
    // --simulate excludes a serial device: the file's is not used.
    host::ParsedOptions p = read(file, {"--simulate"});
    // Within one source this pair is an error, "exclude each other"; between the two sources the
    // command line decides and nothing is reported.
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.simulate);
    // --drive replaces the file's mapping of its letter, not the others,
    // whichever case either gives it in.
    for (const auto& [in_file, given] : {std::pair{"D=", "d="}, std::pair{"d=", "D="}}) {
        // Names the pair in any failure below, which would otherwise not show which turn of the
        // loop it came from.
        SCOPED_TRACE(std::string(in_file) + " in the file, " + given + " given");
        p = read("drive = " + std::string(in_file) + path("boards") + "\ndrive = E=" + path("boards") + "\n",
                 {"--drive", given + path(".")});
        // A letter given twice is an error within one command line, but not when the file has it
        // once and the command line once.
        ASSERT_EQ(p.error, "");
        // The file's drives that remain come first, then the command line's. The file gives D and
        // E, its D is replaced, and so E is at 0 and the new D at 1.
        ASSERT_EQ(p.options.drives.size(), 2u);
        EXPECT_EQ(p.options.drives[0].letter, 'E');
        EXPECT_EQ(p.options.drives[1].letter, 'D');
        EXPECT_EQ(p.options.drives[1].folder, path("."));
    }
    // A flag of the file that the command line's serial device excludes.
    p = read("simulate = yes\nstep-rate = 400\nsvg = " + path("a.svg") + "\n", {"--serial", "/dev/ttyUSB1"});
    // Without simulate, the file's step-rate and svg have lost the flag they need. On the command
    // line that would be refused; from the file it is not an error.
    ASSERT_EQ(p.error, "");
    EXPECT_FALSE(p.options.simulate);
    EXPECT_EQ(p.options.serial, "/dev/ttyUSB1");
}

// The simulated plotter's settings wait in the file for the runs that
// simulate, from the file or the command line.
TEST_F(Settings, SettingsThatNeedAFlagCountOnlyWithIt) {
    const std::string file = "step-rate = 400\nfast = yes\n";
    host::ParsedOptions p = read(file);
    // Settings whose flag is absent are passed over without an error, and the options keep their
    // defaults: fast stays off and step_rate stays 0, not 400.
    ASSERT_EQ(p.error, "");
    EXPECT_FALSE(p.options.fast);
    EXPECT_EQ(p.options.step_rate, 0);
    p = read(file, {"--simulate"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.fast);
    EXPECT_EQ(p.options.step_rate, 400);
    // The flag comes after the settings that need it, so the need can be judged only once the
    // whole file has been read.
    p = read(file + "simulate = true\n");
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.simulate && p.options.fast);
    // The command line's options still need their flag, wherever it is given.
    EXPECT_EQ(read("", {"--fast"}).error, "--fast needs --simulate");
    // The need is checked on the two sources together: a flag from the file is enough for an
    // option of the command line.
    EXPECT_EQ(read("simulate = yes\n", {"--fast"}).error, "");
}

// A flag's value in the usual words and in any case, in the file and after
// '=' on the command line, where an off flag also replaces the file's.
TEST_F(Settings, FlagsTakeTheUsualWordsInAnyCase) {
    // The settings file is empty for the command line's half of each turn, so the flag can only
    // have come from the argument.
    for (const char* yes : {"true", "TRUE", "Yes", "on", "1"}) {
        EXPECT_TRUE(read(std::string("no-view = ") + yes + "\n").options.no_view) << yes;
        const host::ParsedOptions p = read("", {std::string("--simulate=") + yes});
        EXPECT_EQ(p.error, "") << yes;
        EXPECT_TRUE(p.options.simulate) << yes;
    }
    for (const char* no : {"false", "No", "OFF", "0"}) {
        EXPECT_FALSE(read(std::string("no-view = ") + no + "\n").options.no_view) << no;
        // The file turns the flag on, so a false result shows that the off value replaced it and
        // was not just the default.
        const host::ParsedOptions p = read("no-view = yes\n", {std::string("--no-view=") + no});
        EXPECT_EQ(p.error, "") << no;
        EXPECT_FALSE(p.options.no_view) << no;
    }
    // A flag given as off neither needs nor excludes anything.
    const host::ParsedOptions p = read("", {"--simulate=false", "--serial", "/dev/ttyUSB0", "--fast=0"});
    EXPECT_EQ(p.error, "");
    EXPECT_FALSE(p.options.simulate);
    EXPECT_EQ(p.options.serial, "/dev/ttyUSB0");
}

// Errors found in the file start with its path and the line number, so that the user can go
// straight to the line.
TEST_F(Settings, BadSettingsNameTheFileAndTheLine) {
    // Every text below has its bad line second, which lets one prefix serve them all. Blank lines
    // and comments count as lines. Where two settings clash, as a repeated serial does, the later
    // one is named.
    const std::string at = path("plotter.conf") + ":2: ";
    const std::pair<std::string, std::string> cases[] = {
        {"# habits\nseral = /dev/ttyUSB0\n",
         "unknown setting 'seral'; did you mean 'serial'? (the settings are the long options, see --help)"},
        {"serial = /dev/ttyUSB0\nserial = /dev/ttyUSB1\n", "'serial' given twice"},
        {"\nno-view = maybe\n",
         "'no-view' is a flag: expected true or false (or yes/no, on/off, 1/0), got 'maybe'"},
        {"\nhelp = true\n", "'help' is not a setting: it is given on the command line"},
        {"\nconfig = other.conf\n", "'config' is not a setting: it is given on the command line"},
        {"\nresume = true\n", "'resume' is not a setting: it is given on the command line"},
        {"\nboard =\n", "'board' needs a value (FILE)"},
        {"\nboard = " + path("missing.pdf") + "\n",
         "--board: cannot open '" + path("missing.pdf") + "': No such file or directory"},
        {"simulate = yes\nserial = /dev/ttyUSB0\n", "'serial' and 'simulate' exclude each other"},
        {"simulate = yes\nstep-rate = fast\n",
         "--step-rate: expected a number of steps per second, 0 or more, got 'fast'"},
    };
    // The text goes along as the failure's message, to tell the cases apart.
    for (const auto& [text, error] : cases) EXPECT_EQ(read(text).error, at + error) << text;
    // A line that is no setting is refused whatever the command line gives.
    EXPECT_EQ(read("\nseral = x\n", {"--serial", "/dev/ttyUSB0"}).error, at + std::get<1>(cases[0]));
    // Giving --config on the command line does not make a config line in the file acceptable.
    EXPECT_EQ(read("\nconfig = other.conf\n", {"--config", path("plotter.conf")}).error,
              at + "'config' is not a setting: it is given on the command line");
}

TEST_F(Settings, ConfigNamesTheFileAndNoConfigReadsNone) {
    const std::string bad = "oops\n";
    EXPECT_EQ(read(bad).error, path("plotter.conf") + ":1: expected 'name = value' (or a '#' comment)");
    EXPECT_EQ(read(bad, {"--no-config"}).error, "");
    EXPECT_EQ(read(bad, {"--no-config"}).options.serial, "/dev/ttyS1");
    std::ofstream(dir / "other.conf") << "serial = /dev/ttyUSB7\n";
    // The named file is read instead of the usual one, not on top of it: the bad text at the usual
    // place causes no error.
    EXPECT_EQ(read(bad, {"--config", path("other.conf")}).options.serial, "/dev/ttyUSB7");
    // A file asked for by name has to exist, while a missing one at the usual place is accepted
    // further down.
    EXPECT_EQ(read(bad, {"--config", path("missing.conf")}).error,
              "cannot read the settings file '" + path("missing.conf") + "': No such file or directory");
    EXPECT_EQ(read(bad, {"--config", path("other.conf"), "--no-config"}).error,
              "--config and --no-config exclude each other");
    // Nothing at the usual place is no settings at all.
    EXPECT_EQ(host::read_options({}, path("nowhere/plotter.conf")).error, "");
    // --help and its kin need no settings, good or bad.
    EXPECT_EQ(read(bad, {"--help"}).error, "");
    EXPECT_EQ(read(bad, {"--list-ports"}).error, "");
}

// --fast alone is refused for want of --simulate, so these lines show that asking for help sets
// that check aside. A repeated option is still refused, even when it is help itself, as BadOptions
// checks with -h --help.
TEST(Options, HelpAndVersionWinOverCombinationErrors) {
    EXPECT_EQ(parse_options({"--fast", "--help"}).error, "");
    EXPECT_TRUE(parse_options({"--fast", "--help"}).options.help);
    EXPECT_TRUE(parse_options({"--version"}).options.version);
    EXPECT_EQ(parse_options({"--fast", "-h"}).error, "");
    EXPECT_TRUE(parse_options({"--fast", "-h"}).options.help);
    EXPECT_TRUE(parse_options({"-V"}).options.version);
}

TEST(Options, HelpNamesEveryOptionWithinEightyColumns) {
    std::ostringstream out;
    // The path is passed in, so the "Here:" line can be checked against a fixed text whatever
    // machine the test runs on.
    host::print_help(out, "/home/op/.config/plotter/plotter.conf");
    const std::string help = out.str();
    // This list is kept by hand: a new option is checked only once it is added here. Those with a
    // value are listed with its placeholder, so renaming the placeholder in the help fails the
    // test too.
    for (const char* name : {"--serial DEVICE",
                             "--trace FILE",
                             "--headless",
                             "--keys LIST",
                             "--screen FILE",
                             "--simulate",
                             "--svg FILE",
                             "--fast",
                             "--drive L=DIR",
                             "--board FILE",
                             "--on-reconnect WHAT",
                             "--give-up-after SECONDS",
                             "--config FILE",
                             "--no-config",
                             "--help",
                             "--version",
                             "comma",
                             "$XDG_CONFIG_HOME/plotter/plotter.conf",
                             "~/.config/plotter/plotter.conf",
                             "\n  Here: /home/op/.config/plotter/plotter.conf\n",
                             "section MENU"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    // Checked at 79, which leaves the last of eighty columns free. The size is in bytes without
    // the newline, so a character outside ASCII would count more than once.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
