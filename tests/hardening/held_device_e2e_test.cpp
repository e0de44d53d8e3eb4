// The plotter against plotter-sim on a pseudo-terminal whose device goes
// where the host itself talks to the plotter or where no command holds the
// run: in the middle of the host's pen frames around a pause, at the exit
// frame, during a pause, at the menu, and after Esc. The host's frames are
// held for as the program's are (no byte dropped, no answer left over, the
// settle after the free frame), and no state keeps the operator from going
// on or out. Also the keys typed during a board job, which are dropped.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "plotter_pane.h"

namespace {

// Four pads and one wire near the origin. Frame 6 sets the pen down for the
// first pad, frames 7 to 11 draw it: a pause asked at frame 8 raises the
// pen with the host's frame 9 and puts it back with frame 10.
const std::string& small_board = e2e::four_pads_and_a_wire;
const std::string to_test = "down,down,down,down,down,down,down,down,down,down,enter";
const std::string paused_job = to_test + ",space@8,space@8,down,enter";
constexpr double step_rate = 400;  // plotter-sim's: a 40-step motion takes 100 ms
// The jog forward from the menu's first entry, and from it to the exit.
const std::string jog = "down,down,enter";
const std::string jog_to_exit = "down,down,down,down,down,down,down,down,down,enter";

class HeldDevice : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(dir.file("small.pdf")) << small_board; }

    // plotter-sim behind a link the plotter can open again once it is back.
    e2e::PlotterSim sim(const std::vector<std::string>& vanish) {
        std::vector<std::string> options = {"--link", link, "--step-rate", std::to_string(step_rate)};
        options.insert(options.end(), vanish.begin(), vanish.end());
        return e2e::PlotterSim(dir, options);
    }

    // The same keys on the program's own simulated plotter, uninterrupted.
    void reference(const std::string& keys, std::string& trace, std::string& svg) {
        e2e::TempDir ref;
        std::ofstream(ref.file("small.pdf")) << small_board;
        const e2e::Finished f =
            e2e::run({e2e::plotter_bin, "--simulate", "--fast", "--headless", "--board", "small.pdf",
                      "--keys", keys, "--trace", "trace.txt", "--svg", "plot.svg"},
                     ref.path());
        ASSERT_EQ(f.exit_code, 0) << f.err;
        trace = ref.read("trace.txt");
        svg = ref.read("plot.svg");
    }

    e2e::TempDir dir;
    const std::string link = dir.file("plotter-link");
};

bool is_motion(const std::string& decoding) {
    return decoding.rfind("carriage_", 0) == 0 ? decoding != "carriage_free"
                                               : decoding.rfind("rails_", 0) == 0;
}

// Every motion the plotter took was done before the next frame came: the
// host waited for its answer, which the controller sends once it has moved
// |count| steps at the step rate (a bound no slow machine breaks). The
// first frame that came too early, if any.
void expect_each_motion_done_first(const e2e::Record& record) {
    const e2e::RecordLine* motion = nullptr;
    for (const e2e::RecordLine& line : record) {
        if (line.kind != e2e::RecordLine::Kind::frame) continue;
        if (motion) {
            int count = 0;
            std::sscanf(motion->decoding().c_str(), "%*s %d", &count);
            const double took_ms = std::abs(count) / step_rate * 1000;
            if (std::stod(line.time) - std::stod(motion->time) < took_ms - 1) {
                ADD_FAILURE() << line.text << " came before the plotter had done " << motion->text;
                return;
            }
        }
        motion = is_motion(line.decoding()) ? &line : nullptr;
    }
}

// The host's pen frames cut off by a device that goes: in the middle of the
// pen-up frame (its first 7 bytes taken), or at the pen-down frame once the
// pen-up was answered (the device away for 1.5 s). The job goes on as the
// uninterrupted one, the host's frames sent again whole, each motion
// answered before the next frame, nothing dropped or timed out, and the
// pen's settle after the free frame.
struct HostFrameCase {
    const char* name;
    std::vector<std::string> vanish;
    // The hold's note, as a pattern: a frame is decoded whole once all its
    // bytes were offered, whether or not all had left.
    const char* held;
};

const HostFrameCase host_frame_cases[] = {
    {"PenUpCutOff",
     {"--vanish-after", "8", "--vanish-mid-frame", "--vanish-for", "300"},
     "held: the host's pen-up frame \\(carriage_up 10( speed 80)?\\) was cut off after [0-9]+ of 15 bytes"},
    {"PenDownAfterTheLift",
     {"--vanish-after", "9", "--vanish-for", "1500"},
     "held: the host's pen-(up frame \\(carriage_up 10 speed 80\\) had left whole|down frame was cut off "
     "after 0 of "
     "15 bytes)"},
};

void PrintTo(const HostFrameCase& c, std::ostream* out) { *out << c.name; }

class HostFramesOnAVanishingDevice : public HeldDevice,
                                     public ::testing::WithParamInterface<HostFrameCase> {};

TEST_P(HostFramesOnAVanishingDevice, GoAgainWholeAndTakeTheirOwnAnswers) {
    std::string ref_trace, ref_svg;
    reference(paused_job, ref_trace, ref_svg);
    e2e::PlotterSim plotter_sim = sim(GetParam().vanish);
    const e2e::Finished f =
        e2e::run({e2e::plotter_bin, "--serial", link, "--headless", "--on-reconnect", "continue", "--board",
                  "small.pdf", "--keys", paused_job, "--trace", "trace.txt"},
                 dir.path(), 60'000);
    EXPECT_EQ(f.exit_code, 0) << f.err;
    const std::string trace = dir.read("trace.txt");
    const e2e::Record lines = e2e::trace_lines(trace);
    EXPECT_EQ(e2e::decodings(lines), e2e::decodings(e2e::trace_lines(ref_trace)));
    EXPECT_EQ(e2e::occurrences(trace, "time-out"), 0u) << trace;
    EXPECT_EQ(e2e::occurrences(trace, "dropped"), 0u) << trace;
    std::size_t motions = 0, answers = 0;
    for (const e2e::RecordLine& line : lines) {
        if (line.kind == e2e::RecordLine::Kind::frame && is_motion(line.decoding())) ++motions;
        if (line.kind == e2e::RecordLine::Kind::answer) ++answers;
    }
    EXPECT_EQ(answers, motions) << trace;
    const std::vector<std::uint32_t> settles = e2e::settle_after_host_free_frames(lines);
    ASSERT_EQ(settles.size(), 1u) << trace;
    EXPECT_GE(settles[0], e2e::settle_ticks) << trace;
    const std::vector<std::string> events = e2e::trace_events(trace);
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(),
                      [](const std::string& e) { return std::regex_match(e, std::regex("! held: .*")); }),
        1)
        << trace;
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& e) {
        return std::regex_match(e, std::regex(std::string("! ") + GetParam().held));
    })) << trace;

    const e2e::SimTook took =
        e2e::stop_and_compare(plotter_sim, e2e::frame_texts(e2e::trace_lines(ref_trace)), ref_svg);
    expect_each_motion_done_first(took.record);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostFramesOnAVanishingDevice, ::testing::ValuesIn(host_frame_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The exit frame finds the device gone, for good. Headless, the run waits
// --give-up-after seconds and ends with exit status 3, saying so; in a
// terminal the hold offers Esc, which ends the run with the frame given up.
TEST_F(HeldDevice, ExitWithTheDeviceGoneEndsByTheLimitHeadless) {
    e2e::PlotterSim plotter_sim = sim({"--vanish-after", "2", "--vanish-for", "600000"});
    const e2e::Finished f = e2e::run({e2e::plotter_bin, "--serial", link, "--headless", "--give-up-after",
                                      "1", "--keys", jog + "," + jog_to_exit},
                                     dir.path(), 30'000);
    EXPECT_EQ(f.exit_code, 3) << f.err;
    EXPECT_TRUE(f.err.ends_with("plotter: serial device " + link +
                                " not back after 1 s (--give-up-after): the run ends\n"))
        << f.err;
    e2e::stop_sim(plotter_sim);
}

TEST_F(HeldDevice, ExitWithTheDeviceGoneEndsWithEsc) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    e2e::PlotterSim plotter_sim = sim({"--vanish-after", "2", "--vanish-for", "600000"});
    e2e::PlotterPane pane(dir, {"--serial", link, "--keys", jog + "," + jog_to_exit, "--trace", "trace.txt"});
    ASSERT_TRUE(pane.tmux().wait_text("Esc ends the run")) << pane.tmux().capture();
    pane.tmux().keys({"Escape"});
    EXPECT_EQ(pane.exit_code(), 0) << pane.tmux().capture();
    pane.expect_terminal_given_back();
    EXPECT_EQ(e2e::trace_events(dir.read("trace.txt")).back(),
              "! run ended by the operator while the serial device was away, frame 3 given up");
    e2e::stop_sim(plotter_sim);
}

// The device goes while the job is paused (pen up, its answer read): the
// pause says so at once, and once the device is back one Space continues
// it; the job ends as the uninterrupted one. The row while paused carries
// the notice once, first, and the link held, not plotting.
TEST_F(HeldDevice, ADeviceThatGoesDuringAPauseShowsAtOnce) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    std::string ref_trace, ref_svg;
    reference(paused_job, ref_trace, ref_svg);
    e2e::PlotterSim plotter_sim = sim({"--vanish-after", "9", "--vanish-for", "1500"});
    e2e::PlotterPane pane(dir, {"--serial", link, "--board", "small.pdf", "--keys", to_test + ",space@8",
                                "--trace", "trace.txt"});
    ASSERT_TRUE(pane.tmux().wait_text("paused; line gone — Esc ends the command")) << pane.tmux().capture();
    ASSERT_TRUE(pane.tmux().wait_text("paused; line back — Space continues, Esc ends the command"))
        << pane.tmux().capture();
    const std::string row = e2e::lines_of(pane.tmux().capture())[25];
    EXPECT_EQ(row.rfind("paused; line back — Space continues, Esc ends the command | ", 0), 0u) << row;
    EXPECT_EQ(e2e::occurrences(row, "paused"), 1u) << row;
    EXPECT_EQ(row.find("plotting"), std::string::npos) << row;
    pane.tmux().keys({"Space"});
    ASSERT_TRUE(e2e::wait_for([&] {
        return e2e::decodings(e2e::trace_lines(dir.read("trace.txt"))).size() ==
                   e2e::decodings(e2e::trace_lines(ref_trace)).size() - 1 &&
               pane.tmux().capture().find("  idle") != std::string::npos;
    })) << pane.tmux().capture()
        << dir.read("trace.txt");
    pane.tmux().keys({"Down", "Enter"});
    EXPECT_EQ(pane.exit_code(), 0) << pane.tmux().capture();
    e2e::stop_and_compare(plotter_sim, e2e::frame_texts(e2e::trace_lines(ref_trace)), ref_svg);
}

// At the menu: the device goes after the jog; the row shows it gone, then,
// with no key pressed, idle again once it is back; the next jog goes as
// any other, with nothing held and nothing in doubt.
TEST_F(HeldDevice, AtTheMenuTheDeviceIsWatched) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    e2e::PlotterSim plotter_sim = sim({"--vanish-after", "2", "--vanish-for", "1500"});
    e2e::PlotterPane pane(dir, {"--serial", link, "--keys", jog, "--trace", "trace.txt"});
    ASSERT_TRUE(pane.tmux().wait_text("DEVICE GONE")) << pane.tmux().capture();
    ASSERT_TRUE(pane.tmux().wait_text("replies 1  time-outs 0  idle")) << pane.tmux().capture();
    pane.tmux().keys({"Enter"});
    ASSERT_TRUE(pane.tmux().wait_text("replies 2  time-outs 0  idle")) << pane.tmux().capture();
    const std::vector<std::string> events = e2e::trace_events(dir.read("trace.txt"));
    EXPECT_EQ(
        std::vector<std::string>(events.begin(), events.begin() + 7),
        (std::vector<std::string>{"> start", "> rails_forward 40 speed 80", "< 06", "! serial device gone",
                                  "! serial device " + link + " went away at the menu",
                                  "! serial device back: " + link + " opened again (" +
                                      e2e::lines_of(dir.read("sim-out.txt")).back() + ")",
                                  "> rails_forward 40 speed 80"}));
    EXPECT_EQ(e2e::occurrences(dir.read("trace.txt"), "held"), 0u);
    pane.tmux().keys(std::vector<std::string>(9, "Down"));
    pane.tmux().keys({"Enter"});
    EXPECT_EQ(pane.exit_code(), 0) << pane.tmux().capture();
    const e2e::SimTook took = e2e::stop_sim(plotter_sim);
    EXPECT_EQ(e2e::decodings(took.record), (std::vector<std::string>{"start", "rails_forward 40 speed 80",
                                                                     "rails_forward 40 speed 80", "stop"}));
}

// Esc while the device that cut the jog's frame off is away: the command
// ends, the row shows the device gone at the menu and idle once it is back,
// and the stop frame Esc owed the plotter goes out then.
TEST_F(HeldDevice, EscWhileTheDeviceIsAwayStopsThePlotterOnceItIsBack) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    e2e::PlotterSim plotter_sim = sim({"--vanish-after", "2", "--vanish-mid-frame", "--vanish-for", "1500"});
    e2e::PlotterPane pane(dir, {"--serial", link, "--keys", jog + ",enter", "--trace", "trace.txt"});
    ASSERT_TRUE(pane.tmux().wait_text("line gone: frame 3 (F 40) cut off")) << pane.tmux().capture();
    pane.tmux().keys({"Escape"});
    ASSERT_TRUE(pane.tmux().wait_text("DEVICE GONE")) << pane.tmux().capture();
    ASSERT_TRUE(pane.tmux().wait_text("time-outs 0  idle")) << pane.tmux().capture();
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(plotter_sim).size() == 3; }));
    EXPECT_EQ(e2e::received(plotter_sim),
              (std::vector<std::string>{"start", "rails_forward 40 speed 80", "stop"}));
    pane.tmux().keys(std::vector<std::string>(9, "Down"));
    pane.tmux().keys({"Enter"});
    EXPECT_EQ(pane.exit_code(), 0) << pane.tmux().capture();
    e2e::stop_sim(plotter_sim);
}

// Keys typed during the board job, other than Space and Esc, are dropped:
// an Enter typed then does not plot the board a second time once the job
// ends, and the row says the keys were dropped.
TEST_F(HeldDevice, KeysTypedDuringTheBoardJobAreDropped) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    std::string ref_trace, ref_svg;
    reference(to_test + ",down,enter", ref_trace, ref_svg);
    e2e::PlotterPane pane(dir, {"--simulate", "--step-rate", std::to_string(step_rate), "--board",
                                "small.pdf", "--keys", to_test, "--trace", "trace.txt", "--svg", "plot.svg"});
    ASSERT_TRUE(pane.tmux().wait_text("plotting")) << pane.tmux().capture();
    pane.tmux().keys({"Enter", "Down", "x"});
    // The row leads with it, during the job and back at the menu, where the
    // frames show without the job's total.
    const std::string told = "keys typed during the board job were dropped | simulated  frames ";
    ASSERT_TRUE(e2e::wait_for(
        [&] {
            const std::string pane_text = pane.tmux().capture();
            const std::size_t at = pane_text.find(told);
            if (at == std::string::npos) return false;
            const std::string count =
                pane_text.substr(at + told.size(), pane_text.find(' ', at + told.size()) - at - told.size());
            return count.find('/') == std::string::npos;
        },
        30'000))
        << pane.tmux().capture();
    pane.tmux().keys({"Down", "Enter"});
    EXPECT_EQ(pane.exit_code(), 0) << pane.tmux().capture();
    EXPECT_EQ(e2e::decodings(e2e::trace_lines(dir.read("trace.txt"))),
              e2e::decodings(e2e::trace_lines(ref_trace)));
}

}  // namespace
