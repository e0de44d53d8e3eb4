// Where the page is served, and which Host headers may name it.
#include <gtest/gtest.h>

#include "web/web_address.h"

namespace {

using web::WebAddress;

TEST(WebAddress, ReadsWhatTheOperatorNames) {
    struct Case {
        const char* text;
        const char* ip;
        int port;  // -1: refused
    };
    const Case cases[] = {
        {"8080", "127.0.0.1", 8080},
        {"0", "127.0.0.1", 0},
        {"localhost:0", "127.0.0.1", 0},
        {"0.0.0.0:8080", "0.0.0.0", 8080},
        {"192.168.1.20:80", "192.168.1.20", 80},
        {"[::1]:9000", "::1", 9000},
        {"", "", -1},
        {"http", "", -1},
        {"65536", "", -1},
        {"plotter.lan:80", "", -1},
        {"1.2.3:80", "", -1},
        {"[::1]", "", -1},
        {"::1:80", "", -1},
        {":80", "", -1},
        {"127.0.0.1:", "", -1},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto address = web::parse_web_address(c.text, error);
        // A refusal must both return nothing and leave a message in error; the row ends here
        // because there is no address to look into.
        if (c.port < 0) {
            EXPECT_FALSE(address) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        // Fatal on failure, since the checks after it dereference the address.
        ASSERT_TRUE(address) << c.text << ": " << error;
        EXPECT_EQ(address->ip, c.ip) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
    }
}

// These results are dereferenced unchecked, so a text used here has to be one that the parser
// accepts.
TEST(WebAddress, LoopbackOnlyWhenItIs) {
    std::string error;
    EXPECT_TRUE(web::parse_web_address("127.0.0.1:1", error)->loopback());
    EXPECT_TRUE(web::parse_web_address("[::1]:1", error)->loopback());
    EXPECT_FALSE(web::parse_web_address("0.0.0.0:1", error)->loopback());
    EXPECT_FALSE(web::parse_web_address("10.0.0.5:1", error)->loopback());
    // The port printed is the one passed in, not the one parsed: 0 goes in with the address, 8080
    // comes out, and the IPv6 brackets are put back.
    EXPECT_EQ(web::url_host(*web::parse_web_address("[::1]:0", error), 8080), "[::1]:8080");
}

// A DNS name that an attacker's server could point at this machine is
// refused; the address itself, localhost on loopback, any number when the
// page is served on every address, and the machine's own name are not.
TEST(WebAddress, HostHeaderMustNameThePage) {
    const WebAddress loopback{"127.0.0.1", 0};
    const WebAddress every{"0.0.0.0", 0};
    const WebAddress lan{"192.168.1.20", 0};
    struct Case {
        const WebAddress* served;
        const char* host;
        bool taken;
    };
    // The same header can go either way with the address served: workshop-pc:8080 is refused on
    // loopback but taken on the other two. The last row shows that beginning with the machine's
    // name is not enough.
    const Case cases[] = {
        {&loopback, "127.0.0.1:8080", true},
        {&loopback, "localhost:8080", true},
        {&loopback, "LOCALHOST:8080", true},
        {&loopback, "127.0.0.1:8081", false},
        {&loopback, "127.0.0.1", false},
        {&loopback, "evil.example:8080", false},
        {&loopback, "workshop-pc:8080", false},
        {&loopback, "127.0.0.2:8080", false},
        {&loopback, "", false},
        {&loopback, ":8080", false},
        {&loopback, "[::1:8080", false},
        {&loopback, "127.0.0.1:8080:1", false},
        {&every, "10.1.2.3:8080", true},
        {&every, "[fe80::1]:8080", true},
        {&every, "workshop-pc:8080", true},
        {&every, "workshop-pc.local:8080", true},
        {&every, "evil.example:8080", false},
        {&every, "localhost:8080", true},
        {&lan, "192.168.1.20:8080", true},
        {&lan, "192.168.1.21:8080", false},
        {&lan, "workshop-pc:8080", true},
        {&lan, "workshop-pc.evil.example:8080", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::host_names_us(c.host, *c.served, 8080, "workshop-pc"), c.taken)
            << c.host << " on " << c.served->ip;
}

}  // namespace
