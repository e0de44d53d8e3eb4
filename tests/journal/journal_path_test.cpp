// One journal per serial device in the user's state folder.
#include "journal/journal_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "temp_dir.h"

namespace {

// Takes the place of getenv: a variable not in the map gives nullptr, as an unset one does. The
// pointer returned is into vars, so it lasts only as long as this Env.
struct Env {
    std::map<std::string, std::string> vars;
    const char* operator()(const char* name) const {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    }
};

TEST(JournalPath, OneFilePerDeviceInTheStateFolder) {
    EXPECT_EQ(host::default_journal_path("/dev/ttyUSB0", Env{{{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}}),
              "/s/plotter/dev-ttyUSB0.journal");
    EXPECT_EQ(host::default_journal_path("/dev/ttyS1", Env{{{"HOME", "/home/op"}}}),
              "/home/op/.local/state/plotter/dev-ttyS1.journal");
    // A relative XDG_STATE_HOME is no state folder.
    EXPECT_EQ(host::default_journal_path("/dev/ttyS1", Env{{{"XDG_STATE_HOME", "state"}, {"HOME", "/h"}}}),
              "/h/.local/state/plotter/dev-ttyS1.journal");
    // With neither variable set there is no state folder, and the empty path says so.
    EXPECT_EQ(host::default_journal_path("/dev/ttyS1", Env{}), "");
}

// A slash becomes a dash, so a dash already in the name is written %2D. Thus /dev/a-b gives
// dev-a%2Db while /dev/a/b gives dev-a-b, and the two devices do not share a journal.
TEST(JournalPath, NamesOfDifferentDevicesDiffer) {
    EXPECT_EQ(host::journal_file_name("/dev/serial/by-id/usb-FTDI_A1-if00"),
              "dev-serial-by%2Did-usb%2DFTDI_A1%2Dif00.journal");
    EXPECT_NE(host::journal_file_name("/dev/a-b"), host::journal_file_name("/dev/a/b"));
    EXPECT_EQ(host::journal_file_name("/dev/./ttyS1"), host::journal_file_name("/dev/ttyS1"));
}

// One device by any spelling or link; the devices' nodes are only looked
// at, never opened.
TEST(JournalPath, OneDeviceByAnyNameIsTheSameDevice) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink("/dev/null", dir.path() / "tty");
    // A link to a link: sub/link leads to tty, and that to /dev/null.
    fs::create_symlink(dir.path() / "tty", dir.path() / "sub" / "link");
    dir.write("file", "");
    fs::create_symlink(dir.path() / "file", dir.path() / "file-link");
    const std::string tty = dir.file("tty");
    // fs::relative follows links, so the relative spellings made from tty lead to /dev/null
    // itself. The names "gone" and "other" have no file behind them; they can be told apart only
    // by their paths, once sub/.. is taken out.
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"/dev/null", tty, true},
        {tty, dir.file("sub/../tty"), true},
        {dir.file("sub/link"), "/dev/./null", true},
        {fs::relative(tty).string(), "/dev/null", true},
        {"./" + fs::relative(tty).string(), tty, true},
        {tty, "/dev/zero", false},
        {dir.file("file"), dir.file("file-link"), true},
        {dir.file("file"), tty, false},
        {"simulated", "simulated", true},
        {"simulated", tty, false},
        {dir.file("gone"), dir.file("sub/../gone"), true},
        {dir.file("gone"), dir.file("other"), false},
    };
    // Each pair is asked both ways round, as the answer must not depend on which name comes first.
    for (const auto& c : cases) {
        EXPECT_EQ(host::same_device(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(host::same_device(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

}  // namespace
