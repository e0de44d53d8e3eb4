// The plotter on a serial device that goes away and comes back, as a USB
// adapter pulled and plugged in again does: the test plays the controller on
// a pseudo-terminal reached by a by-id style link, pulls it out at a chosen
// point, and plugs it in again on a new number behind the same link. The
// plotter holds the run meanwhile, opens the link again, and (with
// --on-reconnect continue) goes on as if nothing had happened: the frame cut
// off comes again whole, or the answer the device took with it is taken as
// received.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "e2e_support.h"
#include "frames.h"
#include "plotter_pane.h"

namespace {

using Events = std::vector<std::string>;

// The adapter: the pseudo-terminal's master is the controller's end; the
// test keeps a descriptor of the slave too, opened before the plotter claims
// it, to stop the plotter's output as the adapter's buffer does.
class FakeAdapter {
public:
    explicit FakeAdapter(std::string link) : link_(std::move(link)) {}
    ~FakeAdapter() { pull_out(); }

    bool plug_in() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
        slave_path_ = ptsname(master_);
        slave_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        if (slave_ < 0 || tcgetattr(slave_, &t) != 0) return false;
        cfmakeraw(&t);
        if (tcsetattr(slave_, TCSANOW, &t) != 0) return false;
        const std::string fresh = link_ + ".new";
        unlink(fresh.c_str());
        return symlink(slave_path_.c_str(), fresh.c_str()) == 0 && rename(fresh.c_str(), link_.c_str()) == 0;
    }
    // The link goes first, as udev removes it, then the device hangs up.
    void pull_out() {
        unlink(link_.c_str());
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
        slave_ = master_ = -1;
    }
    // The next `count` bytes from the plotter, waiting up to 10 s for them.
    frames::Bytes take(std::size_t count) {
        frames::Bytes got;
        while (got.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10'000) <= 0) break;
            std::uint8_t buffer[wire::frame_size];
            const ssize_t n = read(master_, buffer, count - got.size());
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    std::string take_frame() { return frames::text(take(wire::frame_size)); }
    void answer() { ASSERT_EQ(write(master_, "\x06", 1), 1); }
    // No more of the plotter's bytes get out, as when the adapter is reset;
    // how many it wrote before that and the adapter never read.
    std::size_t stop_output() {
        EXPECT_EQ(tcflow(slave_, TCOOFF), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int unread = 0;
        EXPECT_EQ(ioctl(master_, FIONREAD, &unread), 0);
        return static_cast<std::size_t>(unread);
    }

    const std::string& slave_path() const { return slave_path_; }

private:
    std::string link_;
    std::string slave_path_;
    int master_ = -1;
    int slave_ = -1;
};

// Jogs at the menu: carriage right 40, rails forward 40, carriage right 40,
// then the exit entry, which sends the stop frame.
const char* const three_jogs =
    "down,down,down,down,enter,up,up,enter,down,down,enter,down,down,down,down,down,down,down,enter";

struct Vanish {
    const char* name;
    // Takes the second jog's frame as far as the device gets it and pulls
    // the device out; returns the bytes of it the plotter wrote that the
    // device never read.
    std::function<std::size_t(FakeAdapter&)> pull;
    // From the second jog's frame on. LINK and NODE stand for the paths,
    // WRITTEN for the bytes of the frame the plotter wrote, SENT for those
    // it had offered, in hex.
    Events expected_trace;
    // The same when the program had offered the whole frame before the
    // device stopped it (the line holds a frame's bytes until their time on
    // the wire, and a slow build offers them all first): the trace shows
    // the frame, the hold names it in full and the whole of it goes again.
    Events offered_whole_trace = {};
};

const Vanish vanishes[] = {
    // The frame had left whole; the device went before it answered, and
    // took the answer with it.
    {"AnswerLost",
     [](FakeAdapter& adapter) {
         EXPECT_EQ(adapter.take_frame(), "F 40");
         adapter.pull_out();
         return std::size_t{0};
     },
     {"> rails_forward 40 speed 80", "! serial device gone",
      "! held: frame 3 (rails_forward 40 speed 80) had left whole; its answer is lost",
      "! serial device back: LINK opened again (NODE)",
      "! going on: the answer to frame 3 (rails_forward 40 speed 80) taken as received", "< 06"}},
    // The device took seven bytes of the frame, stopped the rest and went
    // (with what the plotter wrote before the stop took hold, the few
    // bytes due by then, which the adapter never read): the frame comes
    // again whole, from its first byte, to the new device.
    {"CutOffInTheMiddle",
     [](FakeAdapter& adapter) {
         const wire::Frame forward = frames::encode("F 40");
         EXPECT_EQ(adapter.take(7), frames::Bytes(forward.begin(), forward.begin() + 7));
         const std::size_t unread = adapter.stop_output();
         adapter.pull_out();
         return unread;
     },
     {"! serial device gone", "! held: frame 3 (rails_forward 40) was cut off after WRITTEN of 15 bytes",
      "! serial device back: LINK opened again (NODE)",
      "! going on: frame 3 (rails_forward 40) sent again from its first byte", "! host: sent again SENT",
      "> rails_forward 40 speed 80", "< 06"},
     {"> rails_forward 40 speed 80", "! serial device gone",
      "! held: frame 3 (rails_forward 40 speed 80) was cut off after WRITTEN of 15 bytes",
      "! serial device back: LINK opened again (NODE)",
      "! going on: frame 3 (rails_forward 40 speed 80) sent again from its first byte",
      "! host: sent again WHOLE", "< 06"}},
};

void PrintTo(const Vanish& v, std::ostream* out) { *out << v.name; }

// The bytes of `frame` the plotter had offered when the stopped line held it
// back, in hex, as the trace's resend names them: those it wrote and those
// it had taken to write with them (the bytes due within its few
// milliseconds of write-ahead), at least one, the frame short of whole (the
// program offers the rest itself once the device is back).
std::string offered_before_the_stop(const Events& events, const wire::Frame& frame, std::size_t written) {
    const std::string prefix = "! host: sent again ";
    for (std::size_t offered = written + 1; offered < frame.size(); ++offered) {
        const std::string hex = frames::hex(std::span(frame).first(offered));
        if (std::find(events.begin(), events.end(), prefix + hex) != events.end()) return hex;
    }
    return "the first " + std::to_string(written + 1) + " to " + std::to_string(frame.size() - 1) +
           " bytes of the frame";
}

class DeviceComesBack : public ::testing::TestWithParam<Vanish> {};

TEST_P(DeviceComesBack, JobGoesOnWithNothingLostOrTwice) {
    const Vanish& v = GetParam();
    e2e::TempDir dir;
    const std::string link = dir.file("usb-Plotter_Adapter-if00-port0");
    FakeAdapter adapter(link);
    ASSERT_TRUE(adapter.plug_in());
    const std::string first_node = adapter.slave_path();
    e2e::Background plotter({e2e::plotter_bin, "--serial", link, "--headless", "--on-reconnect", "continue",
                             "--keys", three_jogs, "--trace", dir.file("trace.txt")},
                            dir.file("out.txt"), dir.file("err.txt"));
    EXPECT_EQ(adapter.take_frame(), "start");
    EXPECT_EQ(adapter.take_frame(), "R 40");
    adapter.answer();
    // The new device gets another number: the old one is still taken while
    // the plotter is held.
    FakeAdapter spacer(dir.file("spacer"));
    const std::size_t unread = v.pull(adapter);
    ASSERT_LT(unread, 8u) << "the whole frame was written before the device stopped it";
    const std::size_t written = 7 + unread;
    const wire::Frame forward = frames::encode("F 40");
    ASSERT_TRUE(spacer.plug_in());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(adapter.plug_in());
    ASSERT_NE(adapter.slave_path(), first_node);
    const bool resent = std::string(v.name) == "CutOffInTheMiddle";
    if (resent) {
        EXPECT_EQ(adapter.take_frame(), "F 40");
        adapter.answer();
    }
    EXPECT_EQ(adapter.take_frame(), "R 40");
    adapter.answer();
    EXPECT_EQ(adapter.take_frame(), "stop");
    EXPECT_EQ(plotter.wait(10'000), 0) << dir.read("err.txt");

    const std::string trace = dir.read("trace.txt");
    const std::string sent = offered_before_the_stop(e2e::trace_events(trace), forward, written);
    const auto expected_of = [&](const Events& from_the_frame) {
        Events expected = {"> start", "> carriage_right 40 speed 80", "< 06"};
        for (std::string event : from_the_frame) {
            if (const auto at = event.find("LINK"); at != std::string::npos) event.replace(at, 4, link);
            if (const auto at = event.find("NODE"); at != std::string::npos)
                event.replace(at, 4, adapter.slave_path());
            if (const auto at = event.find("WRITTEN"); at != std::string::npos)
                event.replace(at, 7, std::to_string(written));
            if (const auto at = event.find("SENT"); at != std::string::npos) event.replace(at, 4, sent);
            if (const auto at = event.find("WHOLE"); at != std::string::npos)
                event.replace(at, 5, frames::hex(forward));
            expected.push_back(event);
        }
        expected.insert(expected.end(), {"> carriage_right 40 speed 80", "< 06", "> stop"});
        return expected;
    };
    const Events events = e2e::trace_events(trace);
    if (v.offered_whole_trace.empty() || events != expected_of(v.offered_whole_trace)) {
        EXPECT_EQ(events, expected_of(v.expected_trace)) << trace;
    }
    const std::string err = dir.read("err.txt");
    EXPECT_EQ(e2e::occurrences(err, "plotter: serial device " + link + " went away: frame 3 "), 1u) << err;
    EXPECT_EQ(e2e::occurrences(err, "plotter: serial device " + link + " is back: "), 1u) << err;
    EXPECT_EQ(e2e::occurrences(err, "plotter: going on"), 1u) << err;
}

INSTANTIATE_TEST_SUITE_P(Rows, DeviceComesBack, ::testing::ValuesIn(vanishes),
                         [](const auto& info) { return std::string(info.param.name); });

// Headless without --on-reconnect continue, no one can press Space once the
// line is back: the run ends as when its keys run out, having said what
// Space would have done.
TEST(DeviceComesBackHeadless, WaitingForSpaceEndsAsWhenTheKeysRunOut) {
    e2e::TempDir dir;
    const std::string link = dir.file("usb-Plotter_Adapter-if00-port0");
    FakeAdapter adapter(link);
    ASSERT_TRUE(adapter.plug_in());
    e2e::Background plotter({e2e::plotter_bin, "--serial", link, "--headless", "--keys", three_jogs},
                            dir.file("out.txt"), dir.file("err.txt"));
    EXPECT_EQ(adapter.take_frame(), "start");
    EXPECT_EQ(adapter.take_frame(), "R 40");
    adapter.answer();
    FakeAdapter spacer(dir.file("spacer"));
    vanishes[0].pull(adapter);
    ASSERT_TRUE(spacer.plug_in());
    ASSERT_TRUE(adapter.plug_in());
    EXPECT_EQ(plotter.wait(10'000), 3);
    EXPECT_EQ(dir.read("err.txt"), "plotter: serial device " + link +
                                       " went away: frame 3 (rails_forward 40 speed 80) had left whole; its "
                                       "answer is lost; held until it "
                                       "is back\n"
                                       "plotter: serial device " +
                                       link +
                                       " is back: the answer to frame 3 (rails_forward 40 speed 80) will be "
                                       "taken as received; Space goes "
                                       "on, Esc ends the command\n");
}

// The same in a terminal without --on-reconnect: the status row says what
// Space will do once the line is back, and the job waits for the operator.
// Space goes on; Esc ends the command with the stop frame, the frame cut
// off never goes again, and the menu goes on with the next jog.
struct OperatorCase {
    const char* name;
    std::size_t vanish;  // into vanishes[]
    const char* notice;  // once the line is back
    const char* key;
    std::vector<std::string> then;  // the frames the new device gets
};

const OperatorCase operator_cases[] = {
    {"SpaceTakesTheAnswer",
     0,
     "line back: frame 3 as answered — Space continues, Esc ends the command",
     "Space",
     {"R 40", "stop"}},
    {"SpaceResends",
     1,
     "line back: frame 3 to be resent — Space continues, Esc ends the command",
     "Space",
     {"F 40", "R 40", "stop"}},
    {"EscEndsTheCommand",
     1,
     "line back: frame 3 to be resent — Space continues, Esc ends the command",
     "Escape",
     {"stop", "R 40", "stop"}},
};

void PrintTo(const OperatorCase& c, std::ostream* out) { *out << c.name; }

class OperatorAfterReconnect : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorAfterReconnect, StatusRowSaysWhatSpaceWillDo) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    const OperatorCase& c = GetParam();
    e2e::TempDir dir;
    const std::string link = dir.file("usb-Plotter_Adapter-if00-port0");
    FakeAdapter adapter(link);
    ASSERT_TRUE(adapter.plug_in());
    e2e::PlotterPane pane(dir, {"--serial", link, "--keys", three_jogs, "--trace", dir.file("trace.txt")}, 80,
                          26);
    EXPECT_EQ(adapter.take_frame(), "start");
    EXPECT_EQ(adapter.take_frame(), "R 40");
    adapter.answer();
    FakeAdapter spacer(dir.file("spacer"));
    vanishes[c.vanish].pull(adapter);
    ASSERT_TRUE(spacer.plug_in());
    ASSERT_TRUE(pane.tmux().wait_text("line gone: frame 3 (F 40", 5000)) << pane.tmux().capture();
    ASSERT_TRUE(adapter.plug_in());
    ASSERT_TRUE(pane.tmux().wait_text(c.notice, 5000)) << pane.tmux().capture();
    pane.tmux().keys({c.key});
    for (const std::string& frame : c.then) {
        EXPECT_EQ(adapter.take_frame(), frame);
        if (frame != "stop") adapter.answer();
    }
    EXPECT_EQ(pane.exit_code(), 0) << pane.tmux().capture();
    const std::string trace = dir.read("trace.txt");
    EXPECT_EQ(e2e::occurrences(trace, "time-out"), 0u) << trace;
    EXPECT_EQ(e2e::occurrences(trace, "dropped"), 0u) << trace;
}

INSTANTIATE_TEST_SUITE_P(Rows, OperatorAfterReconnect, ::testing::ValuesIn(operator_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The plot job of the demo board against plotter-sim, whose adapter is
// pulled once after a whole frame or in the middle of one and plugged in
// again behind its by-id link: the drawing and the frames the controller
// took are those of a run that was never interrupted, nothing was dropped
// and no reply timed out. The uninterrupted run is the same program on its
// simulated plotter, which draws the same picture.
const char* const plot_and_exit = "down,down,down,down,down,down,down,down,down,down,enter,down,enter";
constexpr int vanish_after = 40;

struct PlotVanish {
    const char* name;
    bool mid_frame;
    // The trace's note of the frame the device cut off, as a pattern.
    const char* held;
};

const PlotVanish plot_vanishes[] = {
    // The device stops the line once the frame is in, answers and goes: the
    // next frame's first byte finds the line stopped, alone or with the
    // bytes the plotter took to write with it (an answer that comes before
    // the frame's time on the wire is up finds the clock run ahead).
    {"AfterAWholeFrame", false,
     "! held: frame [0-9]+ of the job( \\([a-z_]+( -?[0-9]+)?\\))? was cut off after 0 of 15 bytes"},
    {"InTheMiddleOfAFrame", true,
     "! held: frame [0-9]+ of the job \\([a-z_]+( -?[0-9]+)?( speed [0-9]+)?\\) was cut off after [0-9]+ of "
     "15 bytes"},
};

void PrintTo(const PlotVanish& v, std::ostream* out) { *out << v.name; }

// The frames of a trace, by their bytes and decodings: "41 5A ...  # start".
Events trace_frames(const std::string& trace) { return e2e::frame_texts(e2e::trace_lines(trace)); }

class PlotJobOnAVanishingDevice : public ::testing::TestWithParam<PlotVanish> {};

TEST_P(PlotJobOnAVanishingDevice, DrawsWhatAnUninterruptedJobDraws) {
    const PlotVanish& v = GetParam();
    const std::string board = std::string(EXAMPLES_DIR) + "/demo.pdf";
    e2e::TempDir dir;
    const e2e::Finished reference =
        e2e::run({e2e::plotter_bin, "--simulate", "--fast", "--headless", "--board", board, "--keys",
                  plot_and_exit, "--svg", dir.file("reference.svg"), "--trace", dir.file("reference.txt")},
                 dir.path());
    ASSERT_EQ(reference.exit_code, 0) << reference.err;

    std::filesystem::create_directories(dir.path() / "serial" / "by-id");
    const std::string link = dir.file("serial/by-id/usb-plotter-if00");
    std::vector<std::string> sim_options = {
        "--link", link, "--vanish-after", std::to_string(vanish_after), "--vanish-for", "300"};
    if (v.mid_frame) sim_options.push_back("--vanish-mid-frame");
    e2e::PlotterSim sim(dir, sim_options);
    ASSERT_FALSE(sim.device.empty());
    const e2e::Finished f =
        e2e::run({e2e::plotter_bin, "--serial", link, "--headless", "--on-reconnect", "continue", "--board",
                  board, "--keys", plot_and_exit, "--trace", dir.file("trace.txt")},
                 dir.path(), 120'000);
    EXPECT_EQ(f.exit_code, 0) << f.err;
    const Events reference_frames = trace_frames(dir.read("reference.txt"));
    // The exit frame may still be on its way through the pseudo-terminal.
    EXPECT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() >= reference_frames.size(); }, 15'000));
    const e2e::SimTook took = e2e::stop_and_compare(sim, reference_frames, dir.read("reference.svg"));
    // The same drawing, captioned by each program as its own.
    EXPECT_NE(took.svg.find(">plotter-sim: "), std::string::npos);
    EXPECT_NE(dir.read("reference.svg").find(">plotter --simulate: "), std::string::npos);
    const std::string trace = dir.read("trace.txt");
    EXPECT_EQ(trace_frames(trace), reference_frames);
    EXPECT_EQ(e2e::occurrences(trace, "dropped"), 0u) << trace;
    EXPECT_EQ(e2e::occurrences(trace, "time-out"), 0u) << trace;

    // The hold, the device back behind its link on another number, and the
    // frame cut off sent again before the program offers the rest of it.
    const Events events = e2e::trace_events(trace);
    const auto gone = std::find(events.begin(), events.end(), "! serial device gone");
    ASSERT_LT(gone + 5, events.end()) << trace;
    EXPECT_TRUE(std::regex_match(gone[1], std::regex(v.held))) << gone[1];
    const std::vector<std::string> devices = e2e::lines_of(dir.read("sim-out.txt"));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(gone[2], "! serial device back: " + link + " opened again (" + devices[1] + ")");
    EXPECT_TRUE(gone[3].starts_with("! going on: frame ") &&
                gone[3].ends_with(" sent again from its first byte"))
        << gone[3];
    EXPECT_TRUE(gone[4].starts_with("! host: sent again 41")) << gone[4];
    // The rest of the frame offered once the device is back; or, where the
    // program had offered it whole before the device stopped it, its answer.
    EXPECT_TRUE(gone[5].starts_with("> ") || gone[5] == "< 06") << gone[5];
    EXPECT_EQ(std::count(events.begin(), events.end(), "! serial device gone"), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlotJobOnAVanishingDevice, ::testing::ValuesIn(plot_vanishes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
