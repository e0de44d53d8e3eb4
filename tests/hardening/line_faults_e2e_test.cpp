// The plotter on a pseudo-terminal against plotter-sim behaving as a faulty
// controller can (two answers, a byte between commands, damaged frames, no
// answer at all), and the device vanishing in the middle of a job as a USB
// adapter pulled out does. The program's trace says what it sent and read,
// plotter-sim's frame record what arrived.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "e2e_support.h"
#include "plotter_pane.h"

namespace {

using Events = std::vector<std::string>;

const std::string right_40 = "> carriage_right 40 speed 80";
const std::string forward_40 = "> rails_forward 40 speed 80";

// Clock ticks of CPU time a waiting program may use in two seconds: 5%.
const long idle_cpu_ticks = sysconf(_SC_CLK_TCK) / 10;

struct Misbehaviour {
    const char* name;
    std::vector<std::string> sim_options;
    const char* keys;
    Events trace;     // what the program sent and read, in order
    Events received;  // what reached plotter-sim
};

void PrintTo(const Misbehaviour& c, std::ostream* out) { *out << c.name; }

// The frames without the "> " of the trace.
Events frames_of(const Events& trace) {
    Events frames;
    for (const std::string& event : trace)
        if (event.starts_with("> ")) frames.push_back(event.substr(2));
    return frames;
}

const Misbehaviour misbehaviours[] = {
    // Each wait takes one byte: the second answers wait in the line unread.
    {"AnswersTwice",
     {"--answer-twice"},
     "down,down,down,down,enter,up,up,enter,down,down,down,down,down,down,down,down,down,enter",
     {"> start", right_40, "< 06", forward_40, "< 06", "> stop"},
     {}},
    // The byte that comes during the free command's pause ends the next
    // wait at once, and that command's answer the wait after it.
    {"SendsAByteBetweenCommands",
     {"--chatter"},
     "down,down,down,down,down,down,down,down,enter,up,up,up,up,enter,up,up,enter,"
     "down,down,down,down,down,down,down,down,down,enter",
     {"> start", "> carriage_free", right_40, "< 3F", forward_40, "< 06", "> stop"},
     {}},
    // The fourth frame, the free command, is damaged on its way in: the
    // controller counts it bad, finds the next frame, and the program never
    // knows.
    {"DamagesEveryFourthFrame",
     {"--garble", "4"},
     "down,down,down,down,enter,up,up,enter,down,down,down,down,down,down,enter,up,up,up,up,enter,"
     "down,down,down,down,down,down,down,enter",
     {"> start", right_40, "< 06", forward_40, "< 06", "> carriage_free", right_40, "< 06", "> stop"},
     {"start", "carriage_right 40 speed 80", "rails_forward 40 speed 80", "bad checksum",
      "carriage_right 40 speed 80", "stop"}},
};

class Misbehaving : public ::testing::TestWithParam<Misbehaviour> {
protected:
    e2e::TempDir dir;
};

TEST_P(Misbehaving, ControllerNeverStopsTheProgram) {
    const Misbehaviour& c = GetParam();
    e2e::PlotterSim sim(dir, c.sim_options);
    ASSERT_FALSE(sim.device.empty());
    const e2e::Finished f = e2e::run({e2e::plotter_bin, "--serial", sim.device, "--headless", "--keys",
                                      c.keys, "--trace", dir.file("trace.txt")},
                                     dir.path(), 15000);
    EXPECT_EQ(f.exit_code, 0) << f.err;
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(e2e::trace_events(dir.read("trace.txt")), c.trace);
    const Events arrived = c.received.empty() ? frames_of(c.trace) : c.received;
    EXPECT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() >= arrived.size(); }, 5000));
    EXPECT_EQ(e2e::received(sim), arrived);
}

INSTANTIATE_TEST_SUITE_P(Rows, Misbehaving, ::testing::ValuesIn(misbehaviours),
                         [](const auto& info) { return std::string(info.param.name); });

// A controller that never answers: the program waits its 55 s for the
// answer (the time-out itself is counted in virtual time by the hardening
// tests of the link) without using the CPU, and a signal stops it.
TEST(SilentController, ProgramWaitsIdleAndStopsOnASignal) {
    e2e::TempDir dir;
    e2e::PlotterSim sim(dir, {"--no-answer"});
    ASSERT_FALSE(sim.device.empty());
    e2e::Background plotter({e2e::plotter_bin, "--serial", sim.device, "--headless", "--keys",
                             "down,down,down,down,enter", "--trace", dir.file("trace.txt")},
                            dir.file("out.txt"), dir.file("err.txt"));
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() == 2; }));
    const long before = e2e::cpu_ticks(plotter.pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LE(e2e::cpu_ticks(plotter.pid()) - before, idle_cpu_ticks);
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.wait(5000), 128 + SIGTERM);
    EXPECT_EQ(e2e::trace_events(dir.read("trace.txt")),
              (Events{"> start", right_40, "! stopped by signal 15", "> stop"}));
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() == 3; }, 5000));
    EXPECT_EQ(e2e::received(sim).back(), "stop");
}

// The "test" entry on the demo board, with the frames arriving at
// plotter-sim; the device is pulled for good (plotter-sim killed, so that
// the pseudo-terminal's master closes) once the job is under way.
const std::vector<std::string> plot_demo = {"--keys",
                                            "down,down,down,down,down,down,down,down,down,down,enter",
                                            "--board", std::string(EXAMPLES_DIR) + "/demo.pdf"};

void pull_the_device(e2e::PlotterSim& sim) {
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() >= 20; }));
    sim.process.signal(SIGKILL);
    ASSERT_TRUE(sim.process.wait(5000).has_value());
}

// Once the device is gone the host has noted it once and holds the job:
// nothing more is offered to the line, no byte is dropped, no reply times
// out, and no stop frame could go out at the end; a frame the device cut
// off is written at the end as far as it went. plotter-sim's pseudo-terminal
// is named by its number, which is never opened again.
void expect_job_held_without_the_device(const std::string& trace) {
    const Events events = e2e::trace_events(trace);
    ASSERT_EQ(e2e::occurrences(trace, "! serial device gone\n"), 1u) << trace;
    EXPECT_EQ(e2e::occurrences(trace, "! held: frame "), 1u) << trace;
    EXPECT_EQ(e2e::occurrences(trace, "dropped"), 0u) << trace;
    EXPECT_EQ(e2e::occurrences(trace, "time-out"), 0u) << trace;
    const auto gone = std::find(events.begin(), events.end(), "! serial device gone");
    const auto stopped = std::find(events.begin(), events.end(), "! stopped by signal 15");
    ASSERT_NE(stopped, events.end());
    ASSERT_LT(gone, stopped);
    EXPECT_EQ(e2e::occurrences(trace, "is a pseudo-terminal named by its number"), 1u) << trace;
    EXPECT_TRUE(std::none_of(gone, events.end(), [](const std::string& e) {
        return e.starts_with("> ") && e.find("> incomplete frame, ") != 0;
    })) << trace;
}

TEST(DeviceVanishes, HeadlessJobIsHeldIdleAndTellsTheOperatorOnce) {
    e2e::TempDir dir;
    e2e::PlotterSim sim(dir);
    ASSERT_FALSE(sim.device.empty());
    std::vector<std::string> argv = {e2e::plotter_bin, "--serial", sim.device,
                                     "--headless",     "--trace",  dir.file("trace.txt")};
    argv.insert(argv.end(), plot_demo.begin(), plot_demo.end());
    e2e::Background plotter(argv, dir.file("out.txt"), dir.file("err.txt"));
    pull_the_device(sim);
    ASSERT_TRUE(
        e2e::wait_for([&] { return dir.read("err.txt").find("went away") != std::string::npos; }, 5000));
    const long before = e2e::cpu_ticks(plotter.pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LE(e2e::cpu_ticks(plotter.pid()) - before, idle_cpu_ticks);
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.wait(5000), 128 + SIGTERM);
    const std::string err = dir.read("err.txt");
    EXPECT_EQ(e2e::occurrences(err, "\n"), 1u) << err;
    EXPECT_EQ(e2e::occurrences(err, "plotter: serial device " + sim.device + " went away: frame "), 1u)
        << err;
    EXPECT_EQ(e2e::occurrences(err, "; held until it is back\n"), 1u) << err;
    expect_job_held_without_the_device(dir.read("trace.txt"));
}

TEST(DeviceVanishes, TerminalShowsItAndIsGivenBackOnASignal) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    e2e::TempDir dir;
    e2e::PlotterSim sim(dir);
    ASSERT_FALSE(sim.device.empty());
    std::vector<std::string> args = {"--serial", sim.device, "--trace", dir.file("trace.txt")};
    args.insert(args.end(), plot_demo.begin(), plot_demo.end());
    // 25 rows: the status row stands over the last row and shows alerts.
    e2e::PlotterPane pane(dir, args, 80, 25);
    const pid_t pid = pane.pid();
    ASSERT_GT(pid, 0);
    pull_the_device(sim);
    ASSERT_TRUE(pane.tmux().wait_text("line gone: frame", 5000)) << pane.tmux().capture();
    EXPECT_EQ(e2e::occurrences(pane.tmux().capture(), "line gone"), 1u) << pane.tmux().capture();
    const long before = e2e::cpu_ticks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LE(e2e::cpu_ticks(pid) - before, idle_cpu_ticks);
    kill(pid, SIGTERM);
    EXPECT_EQ(pane.exit_code(), 128 + SIGTERM) << pane.tmux().capture();
    pane.expect_terminal_given_back();
    expect_job_held_without_the_device(dir.read("trace.txt"));
}

}  // namespace
