// The web face's server in this process, on a loopback port of its own:
// what it refuses, what it serves, the keys it queues, and that pages and
// connections that never read nor the session's publishing wait on each other.
#include <gtest/gtest.h>
#include <poll.h>

#include <memory>
#include <vector>

#include "http_client.h"
#include "process.h"
#include "web/web_server.h"

namespace {

using test::http_exchange;
using test::HttpConnection;
using test::raw_request;

constexpr const char* token = "fedcba9876543210fedcba9876543210";

// Each test calls start() itself, after choosing its settings. Only then do port_, host_ and
// cookie_ hold anything, so requests are built after it.
class WebServerTest : public ::testing::Test {
protected:
    // The settings come by value and four fields are overwritten, so a test can choose limits,
    // idle time or view_only, but not the address, token, machine name or push interval.
    void start(web::ServerSettings settings = {}) {
        settings.address = {"127.0.0.1", 0};
        settings.token = token;
        settings.machine_name = "workshop-pc";
        settings.push_interval = std::chrono::milliseconds(20);
        server_ = std::make_unique<web::WebServer>(board_, keys_, settings);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        // The port asked for is 0, so the real one is known only after a successful start, and the
        // host and cookie are derived from it.
        port_ = server_->port();
        host_ = "127.0.0.1:" + std::to_string(port_);
        cookie_ = "Cookie: plotter-" + std::to_string(port_) + "=" + token + "\r\n";
    }
    // The server is null if a test never got as far as creating it. A test may also have stopped
    // it already, so stop() has to bear a second call.
    void TearDown() override {
        if (server_) server_->stop();
    }

    // The extra text is whole header lines, each with its own line ending, and goes after the
    // cookie.
    std::string get(const char* path, const std::string& extra = "") {
        return raw_request("GET", path, host_, cookie_ + extra);
    }
    // Only the cookie is added here; the caller passes the other headers, so a test can leave out
    // or change one of them and see that one refused.
    std::string key_request(const char* name, const std::string& headers) {
        return raw_request("POST", "/key", host_, cookie_ + headers,
                           std::string("{\"key\":\"") + name + "\"}");
    }
    const std::string page_headers = "Content-Type: application/json\r\nX-Plotter-Key: 1\r\n";

    // The server is built on the board and the queue, so they are declared before it and destroyed
    // after it.
    web::SnapshotBoard board_;
    web::KeyQueue keys_;
    std::unique_ptr<web::WebServer> server_;
    std::uint16_t port_ = 0;
    std::string host_, cookie_;
};

// A timeout of 0 makes poll return at once: this tells how the descriptor stands now and never
// waits for it to change.
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

TEST_F(WebServerTest, TheTokenOpensThePageOnceAndTheCookieAfter) {
    start();
    EXPECT_EQ(server_->url(), "http://" + host_ + "/?token=" + token);

    const test::Reply without = http_exchange(port_, raw_request("GET", "/", host_));
    EXPECT_EQ(without.status, 401);
    EXPECT_EQ(without.body.find("<html"), std::string::npos);
    // The script is behind the same check as the page, and a wrong token gets the same answer as
    // none.
    EXPECT_EQ(http_exchange(port_, raw_request("GET", "/page.js", host_)).status, 401);
    EXPECT_EQ(http_exchange(port_, raw_request("GET", "/?token=wrong", host_)).status, 401);

    const test::Reply first =
        http_exchange(port_, raw_request("GET", (std::string("/?token=") + token).c_str(), host_));
    EXPECT_EQ(first.status, 303);
    // The redirect leads to the bare path, so the address the browser ends on no longer carries
    // the token.
    EXPECT_EQ(first.header("Location"), "/");
    const std::string cookie = first.header("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);

    // The whole Set-Cookie value goes back, attributes included, so the server has to find its own
    // pair among the others.
    const test::Reply page =
        http_exchange(port_, raw_request("GET", "/", host_, "Cookie: " + cookie + "\r\n"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<html"), std::string::npos);
    EXPECT_NE(page.header("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
    EXPECT_EQ(page.header("Cache-Control"), "no-store");
    EXPECT_EQ(http_exchange(port_, get("/page.js")).header("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(http_exchange(port_, get("/page.css")).status, 200);
    EXPECT_EQ(http_exchange(port_, get("/etc/passwd")).status, 404);
}

TEST_F(WebServerTest, AnotherHostNameIsRefused) {
    start();
    const std::string rebound = "Cookie: plotter-" + std::to_string(port_) + "=" + token + "\r\n";
    const auto port = std::to_string(port_);
    for (const std::string& host : {"attacker.example:" + port, std::string("127.0.0.1:1"), std::string("")})
        EXPECT_EQ(http_exchange(port_, raw_request("GET", "/", host, rebound)).status, 403) << host;
    EXPECT_EQ(http_exchange(port_, raw_request("GET", "/", "localhost:" + port, rebound)).status, 200);
}

TEST_F(WebServerTest, KeysComeInOrderAndWakeTheLoop) {
    start();
    EXPECT_FALSE(readable(keys_.fd()));
    // Each request is answered before the next is sent, so the order in the queue is settled.
    for (const char* name : {"down", "down", "enter"})
        EXPECT_EQ(http_exchange(port_, key_request(name, page_headers)).status, 204) << name;
    EXPECT_TRUE(readable(keys_.fd()));
    // "down" is the two bytes 0 and 80, "enter" the single 13, so three keys make five bytes.
    // Taking them empties the queue and also quiets its descriptor, or the loop would go on waking
    // for nothing.
    EXPECT_EQ(keys_.take(), (web::KeyBytes{0, 80, 0, 80, 13}));
    EXPECT_FALSE(readable(keys_.fd()));

    // What another site's form could send presses nothing.
    EXPECT_EQ(http_exchange(port_, key_request("enter", "Content-Type: application/json\r\n")).status, 403);
    // One header at a time is wrong: first X-Plotter-Key is absent, here the content type is plain
    // text, and last the Origin is foreign though the rest is right.
    EXPECT_EQ(
        http_exchange(port_, key_request("enter", "Content-Type: text/plain\r\nX-Plotter-Key: 1\r\n")).status,
        415);
    EXPECT_EQ(
        http_exchange(port_, key_request("enter", page_headers + "Origin: http://evil.example\r\n")).status,
        403);
    // A refusal must also leave the queue empty; the status alone would not show that no key got
    // in.
    EXPECT_TRUE(keys_.take().empty());
}

TEST_F(WebServerTest, AWatchingPageCannotPress) {
    web::ServerSettings settings;
    settings.view_only = true;
    start(settings);
    // The cookie and headers are those that earn 204 elsewhere, so view_only is the sole reason
    // for the 403.
    EXPECT_EQ(http_exchange(port_, key_request("space", page_headers)).status, 403);
    EXPECT_TRUE(keys_.take().empty());
    HttpConnection events(port_);
    events.send(get("/events"));
    // An empty line ends an event. The response headers end in CR LF pairs and cannot match, so a
    // match means that one whole event is in.
    ASSERT_TRUE(events.read_until("\n\n"));
    EXPECT_NE(events.received().find("\"view_only\":true"), std::string::npos);
}

TEST_F(WebServerTest, OversizedRequestsAreRefused) {
    start();
    const std::string long_header = "X-Filler: " + std::string(64 * 1024, 'a') + "\r\n";
    // Any error status will do for an overlong header or path; only the oversized body below is
    // held to an exact code, 413.
    EXPECT_GE(http_exchange(port_, get("/", long_header)).status, 400);
    const std::string long_path = "/" + std::string(64 * 1024, 'a');
    EXPECT_GE(http_exchange(port_, get(long_path.c_str())).status, 400);
    const std::string body = "{\"key\":\"" + std::string(4096, ' ') + "up\"}";
    EXPECT_EQ(http_exchange(port_, raw_request("POST", "/key", host_, cookie_ + page_headers, body)).status,
              413);
    EXPECT_TRUE(keys_.take().empty());
    EXPECT_EQ(http_exchange(port_, get("/")).status, 200);  // and it still serves
}

// Connections that send nothing, one that sends its headers a byte at a
// time, and streams that never read: the board takes every publish at
// once and a page is served beside them.
TEST_F(WebServerTest, SlowAndSilentConnectionsHoldNothingUp) {
    start();
    std::vector<std::unique_ptr<HttpConnection>> silent, stalled;
    for (int i = 0; i < 30; ++i) silent.push_back(std::make_unique<HttpConnection>(port_));
    for (int i = 0; i < 20; ++i) {
        stalled.push_back(std::make_unique<HttpConnection>(port_));
        stalled.back()->send(get("/events"));
    }
    HttpConnection slow(port_);
    const std::string slow_request = get("/page.css");
    // The first twenty bytes go now and the rest only after the publishing, so this request stays
    // unfinished all the while.
    slow.send(slow_request.substr(0, 20));

    // Megabytes of strokes that the stalled streams never take.
    std::vector<web::Stroke> batch(5000, web::Stroke{web::StrokeKind::done, 0, 0, 10, 10});
    // A hundred batches of 5000 make 500,000 strokes, all added from the test's own thread; if the
    // board waited for a stalled stream, the test would hang here.
    for (int i = 0; i < 100; ++i) board_.add_strokes(batch);
    web::FaceState face;
    for (int i = 0; i < 100; ++i) {
        face.status.frames = i;
        board_.publish(face);
    }

    EXPECT_EQ(http_exchange(port_, get("/")).status, 200);
    HttpConnection reader(port_);
    reader.send(get("/events"));
    // 99 is the last state published. The reader has to reach it, whatever earlier states it may
    // have been spared.
    ASSERT_TRUE(reader.read_until("\"frames\":99"));
    // The request left half sent is completed and must still be answered, so the server kept its
    // first part through all of this.
    slow.send(slow_request.substr(20));
    ASSERT_TRUE(slow.read_until("\r\n\r\n"));
    EXPECT_EQ(slow.received().rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(WebServerTest, ConnectionsAreBoundedAndIdleOnesClosed) {
    web::ServerSettings settings;
    settings.connection_limit = 8;
    settings.idle_timeout_s = 1;
    start(settings);
    std::vector<std::unique_ptr<HttpConnection>> held;
    // Eight connections fill the limit, so the ninth, made while they are held, has to be turned
    // away.
    for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<HttpConnection>(port_));
    HttpConnection one_too_many(port_);
    EXPECT_TRUE(one_too_many.closed_by_server());
    EXPECT_TRUE(held.front()->closed_by_server());  // idle: closed by the server
    // Closing the test's ends gives up whatever places are still held, and an ordinary request
    // must then be served again.
    held.clear();
    EXPECT_EQ(http_exchange(port_, get("/")).status, 200);
}

// A page that stops reading fills its socket and is dropped once it has
// been idle for the idle time; the server goes on serving the others.
TEST_F(WebServerTest, APageThatStopsReadingIsDropped) {
    web::ServerSettings settings;
    settings.idle_timeout_s = 1;
    start(settings);
    std::vector<web::Stroke> batch(5000, web::Stroke{web::StrokeKind::done, 0, 0, 10, 10});
    for (int i = 0; i < 200; ++i) board_.add_strokes(batch);  // far more than any socket holds
    HttpConnection stalled(port_, 4096);
    stalled.send(get("/events"));
    // It reads nothing until the server has let it go.
    ASSERT_TRUE(test::wait_for([&] { return server_->streams() == 1; }));
    // The count was seen at 1 first, so 0 now means that the stream was dropped and not that it
    // had yet to begin. The wait is long because the server must first fill the socket and then
    // find it idle.
    EXPECT_TRUE(test::wait_for([&] { return server_->streams() == 0; }, 60000));
    EXPECT_TRUE(stalled.closed_by_server());
    // The bound is 10,000,000 bytes for 1,000,000 strokes. One stroke in the form [0,0,10,10,0]
    // takes 13, so a stream sent in full would exceed it.
    EXPECT_LT(stalled.received().size(), 200u * 5000u * 10u);  // far from all of it
    EXPECT_EQ(http_exchange(port_, get("/")).status, 200);
}

// The stream of a page that lost its connection: it names the last event
// it had and is sent only what came since.
TEST_F(WebServerTest, TheEventStreamCatchesUpAfterALostConnection) {
    start();
    board_.add_strokes({{web::StrokeKind::done, 1, 2, 3, 4}});
    std::string id;
    {
        // The block closes this connection before the next stroke is added, which makes that
        // stroke one the page has missed.
        HttpConnection first(port_);
        first.send(get("/events"));
        ASSERT_TRUE(first.read_until("[1,2,3,4,0]"));
        // Reads on to the end of the event, so its id line has arrived wherever it stands in the
        // event.
        ASSERT_TRUE(first.read_until("\n\n"));
        const std::string& got = first.received();
        // Skips the four characters of "id: "; the value then runs to the end of that line.
        const std::size_t at = got.find("id: ") + 4;
        id = got.substr(at, got.find('\n', at) - at);
    }
    board_.add_strokes({{web::StrokeKind::travel, 3, 4, 5, 6}});
    web::FaceState face;
    face.status.paused = true;
    board_.publish(face);

    HttpConnection again(port_);
    again.send(get("/events", "Last-Event-ID: " + id + "\r\n"));
    // The fifth number is the kind of stroke: 0 for done, 1 for travel.
    ASSERT_TRUE(again.read_until("[3,4,5,6,1]"));
    EXPECT_EQ(again.received().find("[1,2,3,4,0]"), std::string::npos);
    EXPECT_NE(again.received().find("\"paused\":true"), std::string::npos);
    // Strokes count from 0: the page already had number 0, so what it is sent starts from 1.
    EXPECT_NE(again.received().find("\"from\":1"), std::string::npos);

    // Later changes follow on the open stream.
    again.forget_received();
    board_.add_strokes({{web::StrokeKind::done, 5, 6, 7, 8}});
    EXPECT_TRUE(again.read_until("[5,6,7,8,0]"));
}

TEST_F(WebServerTest, StoppingEndsTheStreams) {
    start();
    HttpConnection stream(port_);
    stream.send(get("/events"));
    // The first event shows that the stream is open; stopping sooner could close a connection that
    // had not become a stream yet.
    ASSERT_TRUE(stream.read_until("\n\n"));
    server_->stop();
    EXPECT_TRUE(stream.closed_by_server());
}

}  // namespace
