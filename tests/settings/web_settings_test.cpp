// The web face's settings: its addresses checked as they are read, and the
// token kept out of the command line and out of a file others can read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/options.h"
#include "temp_dir.h"

namespace {

// Runs each row through parse_options alone, with no settings file. A row with an empty
// error_start is an accepted one and gives the values both addresses must end up with; any other
// row gives how its refusal begins.
TEST(WebSettings, AddressesAreCheckedAsTheyAreRead) {
    struct Case {
        std::vector<std::string> args;
        std::string web, view_only, error_start;
    };
    const Case cases[] = {
        {{"--web", "0"}, "0", "", ""},
        {{"--web", "0.0.0.0:8080", "--web-view-only", "8081"}, "0.0.0.0:8080", "8081", ""},
        {{"--web", "plotter.lan:80"}, "", "", "--web: 'plotter.lan' is no IPv4 address"},
        {{"--web-view-only", "99999"}, "", "", "--web-view-only: '99999' is no port"},
        {{"--web-token", "abcdefabcdefabcdef"}, "", "", "--web-token is not taken on the command line"},
        {{"--web-token=abcdefabcdefabcdef"}, "", "", "--web-token is not taken on the command line"},
    };
    for (const Case& c : cases) {
        const host::ParsedOptions parsed = host::parse_options(c.args);
        // Only as much of the error as error_start is long gets compared, so a message may go on
        // with advice after it. An error shorter than that fails the comparison.
        EXPECT_EQ(parsed.error.substr(0, c.error_start.size()), c.error_start) << c.args[0];
        // The empty web and view_only of a refused row are placeholders, so they are not compared.
        if (!c.error_start.empty()) continue;
        EXPECT_EQ(parsed.options.web, c.web);
        EXPECT_EQ(parsed.options.web_view_only, c.view_only);
    }
}

TEST(WebSettings, TheTokenComesOnlyFromAFileItsOwnerAloneReads) {
    test::TempDir dir;
    const std::string conf = dir.file("plotter.conf");
    dir.write("plotter.conf", "web = 8080\nweb-token = Workshop-Plotter-2027\n");

    // The file holds a good token here, so its mode is the only ground for refusal.
    chmod(conf.c_str(), 0644);
    const host::ParsedOptions readable = host::read_options({}, conf);
    EXPECT_NE(readable.error.find("holds a web-token but others may read it"), std::string::npos)
        << readable.error;
    // Reading by the group alone is enough to refuse the file.
    chmod(conf.c_str(), 0640);
    EXPECT_FALSE(host::read_options({}, conf).error.empty());

    chmod(conf.c_str(), 0600);
    const host::ParsedOptions kept = host::read_options({}, conf);
    EXPECT_EQ(kept.error, "");
    EXPECT_EQ(kept.options.web_token, "Workshop-Plotter-2027");
    EXPECT_EQ(kept.options.web, "8080");

    // Owner-only again, so that the five-character value is what gets refused and not the mode.
    dir.write("plotter.conf", "web-token = short\n");
    chmod(conf.c_str(), 0600);
    EXPECT_NE(host::read_options({}, conf).error.find("at least 16 characters"), std::string::npos);
    // At 18 characters this value passes the length rule, which leaves its spaces as the fault.
    dir.write("plotter.conf", "web-token = has space in it ok\n");
    EXPECT_NE(host::read_options({}, conf).error.find("only letters"), std::string::npos);

    // A file without a token may be read by anyone.
    dir.write("plotter.conf", "web = 8080\n");
    // The same mode was refused above: the check depends on a token being in the file.
    chmod(conf.c_str(), 0644);
    EXPECT_EQ(host::read_options({}, conf).error, "");
}

}  // namespace
