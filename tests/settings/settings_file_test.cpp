// The settings file as the reader gives it: its lines with their numbers,
// comments and blanks left out, every bad line refused with the file's name
// and its number, and where the file is looked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line/serial_ports.h"
#include "settings/settings_file.h"
#include "temp_dir.h"

namespace {

using host::read_settings_file;

// "name=value@line", for a compact comparison.
std::vector<std::string> lines_of(const host::SettingsFile& file) {
    std::vector<std::string> lines;
    for (const host::Setting& s : file.settings)
        lines.push_back(s.name + "=" + s.value + "@" + std::to_string(s.line));
    return lines;
}

// The fixture gives a test its own temporary folder and one settings path in it, so tests share no
// file and the expected errors can be built from path.
class SettingsFile : public ::testing::Test {
protected:
    // Writes the text to the fixture's file, then reads it back. The false says the file was not
    // asked for by name, which matters only when it is missing, and here it has just been written.
    host::SettingsFile read(const std::string& text) {
        dir.write("plotter.conf", text);
        return read_settings_file(path, false);
    }
    test::TempDir dir{"settings-file"};
    // Must stay declared after dir: members are initialised in order of declaration, and this one
    // calls dir.file.
    const std::string path = dir.file("plotter.conf");
};

TEST_F(SettingsFile, NamesAndValuesWithTheirLineNumbers) {
    const host::SettingsFile file = read(
        "# the plotter in the workshop\n"
        "\n"
        "serial = /dev/serial/by-id/usb-FTDI_FT232R-if00-port0  # the adapter on the left\n"
        "   drive=D=/home/op/boards\n"
        "; a comment of the other kind\n"
        "no-view = true\r\n"
        "board = /home/op/boards/a#1.pdf\n"
        "step-rate =\t400");
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file.path, path);
    // The drive line splits at its first '=' only, so the value keeps "D=". The '#' in a#1.pdf has
    // no blank before it and stays in the value.
    EXPECT_EQ(lines_of(file), (std::vector<std::string>{
                                  "serial=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0@3",
                                  "drive=D=/home/op/boards@4",
                                  "no-view=true@6",
                                  "board=/home/op/boards/a#1.pdf@7",
                                  "step-rate=400@8",
                              }));
}

TEST_F(SettingsFile, BadLinesAreRefusedWithTheFileAndTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"serial = /dev/ttyUSB0\nserial /dev/ttyUSB1\n", ":2: expected 'name = value' (or a '#' comment)"},
        {"# settings\n[plotter]\nserial = /dev/ttyUSB0\n",
         ":2: a settings file has no [sections]: every line is 'name = value'"},
        {"\n\n = /dev/ttyUSB0\n", ":3: a line 'name = value' needs its name"},
        {"serial = /dev/ttyUSB0\nboard = " + std::string(300, 'b') + "\nno-view = true\n",
         ":2: line too long (at most 197 characters)"},
        // A file that goes on and on (a device, a FIFO fed forever) ends
        // at the limit.
        {std::string(70'000, '\n'), ":65537: a settings file is at most 65536 bytes long"},
        // The first bad line is the one told, whatever kind the later are.
        {"oops\n[x]\n", ":1: expected 'name = value' (or a '#' comment)"},
    };
    for (const auto& [text, error] : cases) {
        const host::SettingsFile file = read(text);
        EXPECT_EQ(file.error, path + error) << text;
        EXPECT_TRUE(file.settings.empty()) << text;
    }
}

TEST_F(SettingsFile, AMissingFileIsNoneUnlessItWasNamed) {
    const std::string missing = dir.file("nowhere/plotter.conf");
    EXPECT_EQ(read_settings_file(missing, false).error, "");
    // The empty path tells a missing file from one that was read, since error is empty in both
    // cases.
    EXPECT_EQ(read_settings_file(missing, false).path, "");
    EXPECT_EQ(read_settings_file(missing, true).error,
              "cannot read the settings file '" + missing + "': No such file or directory");
    // A path that exists but cannot be read is an error even when it was not named; only a missing
    // file is passed over.
    EXPECT_EQ(read_settings_file(dir.path().string(), false).error,
              "cannot read the settings file '" + dir.path().string() + "': Is a directory");
}

TEST(SettingsPlace, XdgConfigHomeElseTheHomeFolder) {
    EXPECT_EQ(host::usual_settings_path("/home/op/.cfg", "/home/op"), "/home/op/.cfg/plotter/plotter.conf");
    EXPECT_EQ(host::usual_settings_path(nullptr, "/home/op"), "/home/op/.config/plotter/plotter.conf");
    // An empty or relative XDG_CONFIG_HOME is ignored, as the convention says.
    EXPECT_EQ(host::usual_settings_path("", "/home/op"), "/home/op/.config/plotter/plotter.conf");
    EXPECT_EQ(host::usual_settings_path("cfg", "/home/op"), "/home/op/.config/plotter/plotter.conf");
    // With neither folder to build on, the result is an empty path rather than one relative to the
    // current folder.
    EXPECT_EQ(host::usual_settings_path(nullptr, nullptr), "");
    EXPECT_EQ(host::usual_settings_path(nullptr, ""), "");
}

// What --list-ports prints can be pasted into the file as it stands.
TEST_F(SettingsFile, AListedPortIsALineOfTheFile) {
    host::SerialPort adapter;
    adapter.path = "/dev/ttyUSB0";
    adapter.kind = "USB serial adapter";
    adapter.driver = "ftdi_sio";
    host::SerialPort by_id;
    by_id.path = "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0";
    by_id.target = "/dev/ttyUSB0";
    for (const host::SerialPort& port : {adapter, by_id}) {
        // The value must be the port's path, not its target, and whatever else port_line prints
        // must be left out by the reader. The two ports cover a line with a kind and driver and
        // one with a target.
        const host::SettingsFile file = read(host::port_line(port) + "\n");
        EXPECT_EQ(file.error, "");
        EXPECT_EQ(lines_of(file), std::vector<std::string>{"serial=" + port.path + "@1"});
    }
}

}  // namespace
