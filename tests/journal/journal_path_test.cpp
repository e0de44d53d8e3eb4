// One journal per serial device in the user's state folder.
#include "journal/journal_path.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Stands in for getenv: an unset name gives nullptr. The pointer returned points into vars, so it
// holds only while this Env lives and its map is unchanged.
struct Env {
    std::map<std::string, std::string> vars;
    const char* operator()(const char* name) const {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    }
};

TEST(JournalPath, OneFilePerDeviceInTheStateFolder) {
    // With both variables set, XDG_STATE_HOME wins and HOME is not used.
    EXPECT_EQ(host::default_journal_path("/dev/ttyUSB0", Env{{{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}}),
              "/s/plotter/dev-ttyUSB0.journal");
    EXPECT_EQ(host::default_journal_path("/dev/ttyS1", Env{{{"HOME", "/home/op"}}}),
              "/home/op/.local/state/plotter/dev-ttyS1.journal");
    // A relative XDG_STATE_HOME is no state folder.
    EXPECT_EQ(host::default_journal_path("/dev/ttyS1", Env{{{"XDG_STATE_HOME", "state"}, {"HOME", "/h"}}}),
              "/h/.local/state/plotter/dev-ttyS1.journal");
    // With neither variable set there is no folder to choose, and the empty path says so.
    EXPECT_EQ(host::default_journal_path("/dev/ttyS1", Env{}), "");
}

TEST(JournalPath, NamesOfDifferentDevicesDiffer) {
    // A slash becomes "-", so a "-" already in the name is written %2D. That keeps /dev/a-b
    // (dev-a%2Db) apart from /dev/a/b (dev-a-b).
    EXPECT_EQ(host::journal_file_name("/dev/serial/by-id/usb-FTDI_A1-if00"),
              "dev-serial-by%2Did-usb%2DFTDI_A1%2Dif00.journal");
    EXPECT_NE(host::journal_file_name("/dev/a-b"), host::journal_file_name("/dev/a/b"));
    // A "." component names the same device, so it must not lead to a second journal.
    EXPECT_EQ(host::journal_file_name("/dev/./ttyS1"), host::journal_file_name("/dev/ttyS1"));
}

}  // namespace
