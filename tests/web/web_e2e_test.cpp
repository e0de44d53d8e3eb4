// The web face of the real program: headless with --web 127.0.0.1:0 and no
// keys against plotter-sim on a pseudo-terminal, steered by a page's keys
// alone, with more pages watching and connections that never read.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "e2e_support.h"
#include "http_client.h"
#include "page_stream.h"

namespace {

using test::http_exchange;
using test::raw_request;

class WebRun : public ::testing::Test {
protected:
    // The temporary stream closes at the end of the statement, so the board is complete on disk
    // before start() runs the program.
    void SetUp() override { std::ofstream(dir.file("small.pdf")) << e2e::four_pads_and_a_wire; }

    // The program on the simulator's device; its page's port and cookie
    // from the address it prints.
    void start(const e2e::PlotterSim& sim) {
        // The cd makes the relative names small.pdf and trace.txt land in the test's directory.
        // The exec replaces the shell, so the process waited for at the end is the program itself
        // and its exit code is the program's own.
        plotter = std::make_unique<test::Background>(
            std::vector<std::string>{"/bin/sh", "-c",
                                     "cd " + e2e::quote(dir.path().string()) + " && exec " +
                                         e2e::quote(e2e::plotter_bin) + " --serial " +
                                         e2e::quote(sim.device) +
                                         " --headless --web 127.0.0.1:0 --board small.pdf --trace trace.txt"},
            dir.file("out.txt"), dir.file("err.txt"));
        std::smatch m;
        // The pattern runs to the newline, so a line only half written does not match and the wait
        // goes on. The first group is the port the system chose for port 0, the second the token.
        const std::regex address(R"(web page: http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32})\n)");
        std::string err;  // what the match points into
        // A fatal failure here returns from start() only, so the caller has to wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(e2e::wait_for([&] {
            // Each try replaces the text and searches again, so the groups read after the wait
            // belong to the last text read.
            err = dir.read("err.txt");
            return std::regex_search(err, m, address);
        })) << err;
        port = static_cast<std::uint16_t>(std::stoi(m[1]));
        host = "127.0.0.1:" + std::string(m[1]);
        // The cookie's name carries the port: on port 40123 it is plotter-40123, with the token as
        // its value.
        cookie = "plotter-" + std::string(m[1]) + "=" + std::string(m[2]);
    }

    // Returns the HTTP status, 204 when the key was taken. It needs the port, host and cookie that
    // start() fills in.
    int press(const std::string& key) {
        return http_exchange(port,
                             raw_request("POST", "/key", host,
                                         "Cookie: " + cookie +
                                             "\r\nContent-Type: application/json\r\nX-Plotter-Key: 1\r\n",
                                         "{\"key\":\"" + key + "\"}"))
            .status;
    }

    // Declared before the program's handle and so destroyed after it: the directory outlasts the
    // process object that writes its output there.
    e2e::TempDir dir;
    std::unique_ptr<test::Background> plotter;
    std::uint16_t port = 0;
    std::string host, cookie;
};

// A status without job_sent reads as -1, no job; 0 already counts as running, though nothing has
// been sent yet.
bool job_running(const test::PageStream& p) { return p.status().value("job_sent", -1) >= 0; }

TEST_F(WebRun, APagesKeysRunTheJobPauseItAndEndTheRun) {
    e2e::PlotterSim sim(dir, {"--step-rate", "200"});
    ASSERT_NO_FATAL_FAILURE(start(sim));
    EXPECT_EQ(http_exchange(port, raw_request("GET", "/", host)).status, 401);
    // The cookie is right and only the host name is foreign, so the 403 comes from the Host check
    // and not from a missing login.
    EXPECT_EQ(http_exchange(port, raw_request("GET", "/", "rebound.example:" + std::to_string(port),
                                              "Cookie: " + cookie + "\r\n"))
                  .status,
              403);

    test::PageStream page(port, cookie);
    ASSERT_TRUE(page.wait_for([](const test::PageStream& p) {
        return p.screen().find("Выход") != std::string::npos;
    })) << page.screen();
    // Twenty more pages watch, thirty connections ask for the stream and never read.
    std::vector<std::unique_ptr<test::PageStream>> watching;
    for (int i = 0; i < 20; ++i) watching.push_back(std::make_unique<test::PageStream>(port, cookie));
    std::vector<std::unique_ptr<test::HttpConnection>> silent;
    for (int i = 0; i < 30; ++i) {
        // The vector keeps these connections open until the test ends, so they weigh on the server
        // through the whole job.
        silent.push_back(std::make_unique<test::HttpConnection>(port));
        silent.back()->send(raw_request("GET", "/events", host, "Cookie: " + cookie + "\r\n"));
    }

    // Ten steps down reach the "test" entry. The reference run at the end names the same ten, so a
    // change to the menu has to be made in both places.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(press("down"), 204);
    ASSERT_EQ(press("enter"), 204);  // "test"
    // Waiting for more than two strokes puts the pause inside the drawing and not before it.
    ASSERT_TRUE(page.wait_for([](const test::PageStream& p) { return job_running(p) && p.strokes() > 2; }));

    ASSERT_EQ(press("space"), 204);
    // Both flags are awaited before the received frames are copied; with "paused" alone, frames
    // could still be arriving and the comparison below would be unsteady.
    ASSERT_TRUE(page.wait_for([](const test::PageStream& p) {
        return p.status().value("paused", false) && p.status().value("held", false);
    })) << page.status();
    // Held: the pen is up and nothing more goes out until the page continues.
    const std::vector<std::string> at_pause = e2e::received(sim);
    // Guards the back() call that follows, which is undefined on an empty vector.
    ASSERT_FALSE(at_pause.empty());
    // rfind with position 0 matches only at the start, so this asks whether the last frame begins
    // with carriage_up.
    EXPECT_EQ(at_pause.back().rfind("carriage_up", 0), 0u) << at_pause.back();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(e2e::received(sim), at_pause);
    ASSERT_EQ(press("space"), 204);
    ASSERT_TRUE(page.wait_for([](const test::PageStream& p) { return !job_running(p); })) << page.status();

    // The job is over, so the first page's count stands still and each watcher only has to catch
    // up with it.
    for (auto& watcher : watching)
        EXPECT_TRUE(
            watcher->wait_for([&](const test::PageStream& p) { return p.strokes() == page.strokes(); }));
    ASSERT_EQ(press("down"), 204);
    ASSERT_EQ(press("enter"), 204);  // "Выход"
    EXPECT_EQ(plotter->wait(20000), std::optional<int>(0)) << dir.read("err.txt");

    // The same job uninterrupted, on the program's own simulated plotter.
    e2e::TempDir ref;
    std::ofstream(ref.file("small.pdf")) << e2e::four_pads_and_a_wire;
    // The same keys as the page pressed, without the two spaces that paused and continued the job.
    const e2e::Finished f =
        e2e::run({e2e::plotter_bin, "--simulate", "--fast", "--headless", "--board", "small.pdf", "--keys",
                  "down,down,down,down,down,down,down,down,down,down,enter,down,enter", "--svg", "plot.svg"},
                 ref.path());
    ASSERT_EQ(f.exit_code, 0) << f.err;
    const e2e::SimTook took = e2e::stop_sim(sim);
    // Equal drawings show that the pause neither lost nor repeated a stroke on the paper.
    EXPECT_EQ(e2e::drawing_of(took.svg, e2e::Titles::aside),
              e2e::drawing_of(ref.read("plot.svg"), e2e::Titles::aside));
}

}  // namespace
