// Holding a command in tmux against plotter-sim on a pseudo-terminal: a job
// paused and continued, a job ended back to the menu, and the program
// stopped with Ctrl-Z and brought back with fg, or not stopped where
// nothing would bring it back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "e2e_support.h"

namespace {

using e2e::lines_of;

// Four pads and one wire of three points near the origin: a job of a few
// seconds, with the pen down on the paper for part of it.
const std::string& small_board = e2e::four_pads_and_a_wire;

// From the menu's first entry to "test".
const std::vector<std::string> to_test(10, "Down");

// The decodings of a trace's frames, with the host's own or without them.
std::vector<std::string> all_frames(const std::string& trace) {
    return e2e::decodings(e2e::trace_lines(trace));
}
std::vector<std::string> job_frames(const std::string& trace) {
    return e2e::decodings(e2e::without_host_frames(e2e::trace_lines(trace)));
}

// Each time the host put the pen back after a pause, it gave the pen its
// settle before the job's next frame.
void expect_settles(const std::string& trace, std::size_t pens_put_back) {
    const std::vector<std::uint32_t> settles = e2e::settle_after_host_free_frames(e2e::trace_lines(trace));
    EXPECT_EQ(settles.size(), pens_put_back) << trace;
    for (const std::uint32_t ticks : settles) EXPECT_GE(ticks, e2e::settle_ticks) << trace;
}

class Hold : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
        std::ofstream(dir.file("small.pdf")) << small_board;
    }

    // The plotter in an 80x26 pane on the simulator's device, writing a trace.
    std::unique_ptr<e2e::Tmux> start(const e2e::PlotterSim& sim) {
        const std::string command = "cd " + e2e::quote(dir.path().string()) + " && " +
                                    e2e::quote(e2e::plotter_bin) + " --serial " + e2e::quote(sim.device) +
                                    " --board small.pdf --trace trace.txt; echo EXIT=$?; sleep 600";
        return std::make_unique<e2e::Tmux>(80, 26, command);
    }

    // The same job uninterrupted, on the program's own simulated plotter.
    void run_reference(std::string& trace, std::string& svg) {
        e2e::TempDir ref;
        std::ofstream(ref.file("small.pdf")) << small_board;
        const e2e::Finished f =
            e2e::run({e2e::plotter_bin, "--simulate", "--fast", "--headless", "--board", "small.pdf",
                      "--keys", keys_to_test(), "--trace", "trace.txt", "--svg", "plot.svg"},
                     ref.path());
        ASSERT_EQ(f.exit_code, 3) << f.err;
        trace = ref.read("trace.txt");
        svg = ref.read("plot.svg");
    }

    static std::string keys_to_test() {
        std::string keys;
        for (std::size_t i = 0; i < to_test.size(); ++i) keys += "down,";
        return keys + "enter";
    }

    // Waits until the job has sent more than `frames` frames.
    bool wait_frames(const e2e::Tmux& tmux, int frames) {
        return e2e::wait_for([&] {
            const std::vector<std::string> pane = lines_of(tmux.capture());
            if (pane.size() < 26) return false;
            int done = 0;
            return std::sscanf(pane[25].c_str(), "%*s frames %d", &done) == 1 && done > frames;
        });
    }

    void pause(const e2e::Tmux& tmux) {
        tmux.keys({"Space"});
        ASSERT_TRUE(tmux.wait_text("paused — Space continues, Esc ends the command")) << tmux.capture();
    }

    e2e::TempDir dir;
};

// Paused twice and continued: the plotter received the uninterrupted job's
// frames, apart from the host's pen frames around each hold, and drew the
// same drawing; nothing timed out.
TEST_F(Hold, PausedAndContinuedTwiceDrawsTheSameJob) {
    e2e::PlotterSim sim(dir);
    auto tmux = start(sim);
    ASSERT_TRUE(tmux->wait_text("frames 1  replies 0  time-outs 0  idle")) << tmux->capture();
    tmux->keys(to_test);
    tmux->keys({"Enter"});
    ASSERT_TRUE(wait_frames(*tmux, 4)) << tmux->capture();
    pause(*tmux);
    // The screen of the program is not touched by the notice.
    EXPECT_EQ(lines_of(tmux->capture())[0].rfind("x->", 0), 0u);
    tmux->keys({"Space"});
    ASSERT_TRUE(tmux->wait_text("Главное меню") && wait_frames(*tmux, 14)) << tmux->capture();
    pause(*tmux);
    tmux->keys({"Space"});
    ASSERT_TRUE(e2e::wait_for([&] { return test::occurrences(dir.read("trace.txt"), "! continued") == 2; }));

    std::string ref_trace, ref_svg;
    run_reference(ref_trace, ref_svg);
    const std::size_t reference_frames = all_frames(ref_trace).size();
    // The job's end: its frames, the host's, and the start frame.
    ASSERT_TRUE(e2e::wait_for([&] {
        return job_frames(dir.read("trace.txt")).size() == reference_frames &&
               tmux->capture().find("  idle") != std::string::npos;
    })) << tmux->capture();
    const std::string trace = dir.read("trace.txt");
    EXPECT_EQ(job_frames(trace), all_frames(ref_trace));
    EXPECT_EQ(test::occurrences(trace, "! paused by the operator"), 2u) << trace;
    EXPECT_EQ(trace.find("time-out"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("dropped"), std::string::npos) << trace;
    // Whether the pen was down at a pause depends on how far the job had got.
    expect_settles(trace, test::occurrences(trace, "! host: pen down after the pause"));

    e2e::stop_and_compare(sim, e2e::frame_texts(e2e::trace_lines(trace)), ref_svg, e2e::Titles::aside);
}

// Paused, then ended with Esc: back at the menu with the position the
// answered motions add up to, the logs closed with whole lines, and the
// menu still at work.
TEST_F(Hold, EscEndsThePausedJobBackAtTheMenu) {
    e2e::PlotterSim sim(dir);
    auto tmux = start(sim);
    ASSERT_TRUE(tmux->wait_text("frames 1  replies 0  time-outs 0  idle")) << tmux->capture();
    tmux->keys(to_test);
    tmux->keys({"Enter"});
    ASSERT_TRUE(wait_frames(*tmux, 6)) << tmux->capture();
    tmux->keys({"Escape"});  // no pause asked for: ends nothing
    pause(*tmux);
    tmux->keys({"Escape"});
    ASSERT_TRUE(
        e2e::wait_for([&] { return dir.read("trace.txt").find("command ended") != std::string::npos; }));
    // Back at the menu, the row leads with what the end left of the job's logs.
    ASSERT_TRUE(tmux->wait_text("logs incomplete: p_pars_2.log is partial, p_parser.log was not written"))
        << tmux->capture();

    const std::vector<std::string> received = e2e::received(sim);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), "stop");
    int x = 0, y = 0;
    for (const std::string& frame : received) {
        char name[32] = {};
        int count = 0;
        if (std::sscanf(frame.c_str(), "%31s %d", name, &count) != 2) continue;
        const std::string n = name;
        if (n == "rails_forward") y += count;
        if (n == "rails_back") y -= count;
        if (n == "carriage_right") x += count;
        if (n == "carriage_left") x -= count;
    }
    const std::string position = "x->" + std::to_string(x) + " y->" + std::to_string(y) + " ";
    EXPECT_EQ(lines_of(tmux->capture())[0].rfind(position, 0), 0u) << position << "\n" << tmux->capture();
    for (const char* log : {"p_pars_2.log", "p_parser.log"}) {
        const std::string text = dir.read(log);
        EXPECT_TRUE(text.empty() || text.back() == '\n') << log;
    }

    // From "test" up to "Каретка - Вправо".
    tmux->keys(std::vector<std::string>(6, "Up"));
    tmux->keys({"Enter"});
    const std::string moved = "x->" + std::to_string(x + 40) + " y->" + std::to_string(y) + " ";
    ASSERT_TRUE(e2e::wait_for([&] { return lines_of(tmux->capture())[0].rfind(moved, 0) == 0; }))
        << tmux->capture();
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() == received.size() + 1; }));
    EXPECT_EQ(e2e::received(sim).back(), "carriage_right 40 speed 80");
}

// Headless, timed keys pause, continue and end the job: Space and Esc are
// pressed once so many frames have gone out, and the menu's keys wait.
TEST_F(Hold, TimedKeysPauseAndEndAHeadlessJob) {
    std::string ref_trace, ref_svg;
    run_reference(ref_trace, ref_svg);
    const e2e::Finished f =
        e2e::run({e2e::plotter_bin, "--simulate", "--fast", "--headless", "--board", "small.pdf", "--keys",
                  keys_to_test() + ",space@6,space@6,space@12,esc@12,up,up,up,up,up,up,enter", "--trace",
                  "trace.txt", "--svg", "plot.svg"},
                 dir.path());
    EXPECT_EQ(f.exit_code, 3);
    // The frames counted are all that went out, the host's pen frames too.
    EXPECT_EQ(f.err.rfind("plotter: paused after frame 6\nplotter: continued\n"
                          "plotter: paused after frame 12\nplotter: command ended\n",
                          0),
              0u)
        << f.err;
    const std::string trace = dir.read("trace.txt");
    // Paused at frame 6 with the pen down (the job's free frame), at 12 ended.
    expect_settles(trace, 1);
    std::vector<std::string> frames = job_frames(trace);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.back(), "carriage_right 40 speed 80");
    EXPECT_EQ(frames[frames.size() - 2], "stop");
    frames.resize(frames.size() - 2);
    const std::vector<std::string> whole = all_frames(ref_trace);
    ASSERT_LT(frames.size(), whole.size());
    EXPECT_EQ(frames, std::vector<std::string>(whole.begin(),
                                               whole.begin() + static_cast<std::ptrdiff_t>(frames.size())));
    EXPECT_EQ(trace.find("time-out"), std::string::npos) << trace;
}

// Stopped (SIGSTOP) in the middle of a job on a plotter that takes its
// time, then continued: nothing times out, every motion is answered by its
// own byte, and the job goes on by itself to the same drawing. (A stop
// longer than a reply wait is the session's test, on virtual time.)
TEST_F(Hold, StoppedAndContinuedGoesOnByItself) {
    e2e::PlotterSim sim(dir, {"--step-rate", "2000"});
    e2e::Background plotter({"/bin/sh", "-c",
                             "cd " + e2e::quote(dir.path().string()) + " && exec " +
                                 e2e::quote(e2e::plotter_bin) + " --serial " + e2e::quote(sim.device) +
                                 " --headless --board small.pdf --trace trace.txt --keys " + keys_to_test()},
                            dir.file("out.txt"), dir.file("err.txt"));
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() >= 8; }));
    plotter.signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    plotter.signal(SIGCONT);
    EXPECT_EQ(plotter.wait(60'000), std::optional<int>(3)) << dir.read("err.txt");

    std::string ref_trace, ref_svg;
    run_reference(ref_trace, ref_svg);
    const std::string trace = dir.read("trace.txt");
    EXPECT_EQ(trace.find("time-out"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("dropped"), std::string::npos) << trace;
    EXPECT_EQ(all_frames(trace), all_frames(ref_trace));
    // One answer for each motion frame, each after its own frame.
    std::size_t motions = 0, answers = 0;
    bool awaiting = false;
    for (const e2e::RecordLine& line : e2e::trace_lines(trace)) {
        if (line.kind == e2e::RecordLine::Kind::answer) {
            EXPECT_TRUE(awaiting) << line.time << " < " << line.text;
            awaiting = false;
            ++answers;
        } else if (line.kind == e2e::RecordLine::Kind::frame) {
            EXPECT_FALSE(awaiting) << line.time << " > " << line.text;
            const std::string d = line.decoding();
            awaiting = d != "carriage_free" && d != "start" && d != "stop";
            motions += awaiting ? 1 : 0;
        }
    }
    EXPECT_EQ(answers, motions);

    e2e::stop_and_compare(sim, e2e::frame_texts(e2e::trace_lines(trace)), ref_svg, e2e::Titles::aside);
}

// Ctrl-Z, then fg: the terminal is the program's again before a key is
// read, so the first arrow key counts (Down then Enter runs "Cтоп !").
TEST_F(Hold, CtrlZThenFgLosesNoKey) {
    e2e::PlotterSim sim(dir);
    e2e::Tmux tmux(80, 26, "bash --norc --noprofile -i");
    tmux.keys({e2e::quote("cd " + e2e::quote(dir.path().string()) + " && " + e2e::quote(e2e::plotter_bin) +
                          " --serial " + e2e::quote(sim.device)),
               "Enter"});
    ASSERT_TRUE(tmux.wait_text("frames 1  replies 0  time-outs 0  idle")) << tmux.capture();
    tmux.keys({"C-z"});
    ASSERT_TRUE(tmux.wait_text("Stopped")) << tmux.capture();
    tmux.keys({"fg", "Enter"});
    ASSERT_TRUE(tmux.wait_text("Главное меню")) << tmux.capture();
    tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() == 2; }));
    EXPECT_EQ(e2e::received(sim), (std::vector<std::string>{"start", "stop"}));
}

}  // namespace

// The program as the terminal's own command: no shell would ever continue
// it, so Ctrl-Z stops nothing; the menu stays and answers keys.
TEST_F(Hold, CtrlZWithoutJobControlStopsNothing) {
    e2e::PlotterSim sim(dir);
    e2e::Tmux tmux(80, 26,
                   "cd " + e2e::quote(dir.path().string()) + " && exec " + e2e::quote(e2e::plotter_bin) +
                       " --serial " + e2e::quote(sim.device));
    ASSERT_TRUE(tmux.wait_text("frames 1  replies 0  time-outs 0  idle")) << tmux.capture();
    tmux.keys({"C-z"});
    ASSERT_TRUE(tmux.wait_text("this terminal cannot suspend the program")) << tmux.capture();
    EXPECT_NE(tmux.capture().find("Главное меню"), std::string::npos) << tmux.capture();
    tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() == 2; })) << tmux.capture();
    EXPECT_EQ(e2e::received(sim), (std::vector<std::string>{"start", "stop"}));
}

// Keys typed while the program is stopped (here while the shell waits to
// bring it back) went into a screen that did not answer: they are dropped
// at the continue, and the row says so; the next key counts.
TEST_F(Hold, KeysTypedWhileStoppedAreDropped) {
    e2e::PlotterSim sim(dir);
    e2e::Tmux tmux(80, 26, "bash --norc --noprofile -i");
    tmux.keys({e2e::quote("cd " + e2e::quote(dir.path().string()) + " && " + e2e::quote(e2e::plotter_bin) +
                          " --serial " + e2e::quote(sim.device)),
               "Enter"});
    ASSERT_TRUE(tmux.wait_text("frames 1  replies 0  time-outs 0  idle")) << tmux.capture();
    tmux.keys({"C-z"});
    ASSERT_TRUE(tmux.wait_text("Stopped")) << tmux.capture();
    // The shell brings the program back once the keys are in the terminal.
    tmux.keys({e2e::quote("until [ -e gate ]; do sleep 0.05; done; fg"), "Enter"});
    ASSERT_TRUE(tmux.wait_text("fg")) << tmux.capture();
    tmux.keys({"Down", "Enter"});
    std::ofstream(dir.file("gate")) << "";
    ASSERT_TRUE(tmux.wait_text("keys typed while the program was stopped were dropped")) << tmux.capture();
    EXPECT_EQ(e2e::received(sim), (std::vector<std::string>{"start"}));
    tmux.keys({"Down", "Enter"});
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() == 2; })) << tmux.capture();
    EXPECT_EQ(e2e::received(sim), (std::vector<std::string>{"start", "stop"}));
}
