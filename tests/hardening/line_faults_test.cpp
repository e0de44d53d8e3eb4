// A misbehaving controller or cable under a few manual commands and under
// the plot job on the demo board, on the test machine: every wait ends as the
// link is meant to end it (by a byte, whatever byte, or by its time-out), the
// counters follow the commands all the same, and the program sends the same
// frames whatever comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/plot_job.h"
#include "console/main_program.h"
#include "frames.h"
#include "job_watch.h"
#include "line/sim_line.h"
#include "plotter/link.h"
#include "sim/garble.h"
#include "test_machine.h"

namespace hardening {
namespace {

using Bytes = std::vector<std::uint8_t>;

// How long the controller takes for each motion, when it answers.
constexpr std::uint32_t motion_ticks = 2;
constexpr std::uint32_t no_answer = plotter::get_timeout;
// 500 ms from the start of a tick ends in the ninth tick after it.
constexpr std::uint32_t free_ticks = 9;
// A transmitter that stays busy drops each of the 15 bytes after 10 ticks.
constexpr std::uint32_t dropped_frame_ticks = 15 * plotter::put_timeout;

// The script line with faults that a controller or a cable can show.
class FaultLine : public test::ScriptLine {
public:
    using ScriptLine::ScriptLine;

    bool answer_twice = false;        // every motion frame answered with two bytes
    bool chatter_after_free = false;  // one unsolicited byte behind each free frame

    void tx(std::uint8_t byte) override {
        ScriptLine::tx(byte);
        frame_.push_back(byte);
        if (frame_.size() < wire::frame_size) return;
        const std::uint8_t command = frame_[wire::command_at];
        frame_.clear();
        if (answer_twice && answer_motion && wire::is_motion(command))
            push_rx({answer_byte}, answer_delay_ticks);
        if (chatter_after_free && command == wire::carriage_free) push_rx({'?'});
    }

private:
    Bytes frame_;
};

// A motion frame, in the text form of frames.h.
bool is_motion(const std::string& frame) { return wire::is_motion(frames::fields(frame).command); }

// Carriage right, rails forward, "Go to 0", carriage right, exit: six
// motions and a free between the start and the exit frame.
const std::vector<std::string> manual_frames = {
    "start", "R 40", "F 40", "up 10", "B 40", "L 40", "free", "R 40", "stop",
};

enum Entry { right = 4, forward = 2, go_to_0 = 9, exit_entry = 11 };

// Types the keys that move the highlight entry by entry and press Enter.
void type_manual_sequence(test::ScriptedKeyboard& keys) {
    int at = 0;
    for (Entry entry : {right, forward, go_to_0, right, exit_entry}) {
        const int steps = entry - at;
        keys.type_times(steps > 0 ? test::key_down : test::key_up, steps > 0 ? steps : -steps);
        keys.type(test::key_enter);
        at = entry;
    }
}

// What the plot job on the demo board does on a line that answers every
// motion after motion_ticks.
struct GoodJob {
    Bytes frames;
    std::size_t motions = 0;
    std::size_t frees = 0;
    std::int16_t x = 0, y = 0;
    std::uint32_t ticks = 0;
};

void redirect_to_demo(test::TestMachine& tm) {
    tm.machine.drives.redirect(board::board_file, std::string(PLOTTER_EXAMPLES_DIR) + "/demo.pdf");
}

void run_demo_job() {
    plotter::pos_x = plotter::pos_y = 0;
    plotter::uart_open();
    board::plot_job();
}

const GoodJob& good_job() {
    static const GoodJob job = [] {
        test::TestMachine tm;
        redirect_to_demo(tm);
        tm.line.answer_delay_ticks = motion_ticks;
        run_demo_job();
        GoodJob good;
        good.frames = tm.line.sent_bytes();
        for (const std::string& frame : frames::decode(good.frames)) {
            good.motions += is_motion(frame);
            good.frees += frame == "free";
        }
        good.x = plotter::pos_x;
        good.y = plotter::pos_y;
        good.ticks = tm.ticks();
        return good;
    }();
    return job;
}

struct LineFault {
    const char* name;
    void (*set_up)(FaultLine&);
    std::vector<std::uint32_t> manual_waits;  // the six reply waits, in ticks
    std::uint32_t manual_ticks;               // the whole run
    // The plot job's reply waits and ticks, against the job on a good line.
    void (*check_job)(const GoodJob& good, const std::vector<std::uint32_t>& waits, std::uint32_t ticks);
};

void PrintTo(const LineFault& c, std::ostream* out) { *out << c.name; }

std::vector<std::uint32_t> all(std::size_t count, std::uint32_t ticks) {
    return std::vector<std::uint32_t>(count, ticks);
}

// The reply waits of the motions that follow a free frame.
std::vector<std::uint32_t> waits_behind_frees(const GoodJob& good, const std::vector<std::uint32_t>& waits) {
    std::vector<std::uint32_t> behind;
    std::size_t motion = 0;
    bool after_free = false;
    for (const std::string& frame : frames::decode(good.frames)) {
        if (frame == "free") after_free = true;
        if (!is_motion(frame)) continue;
        if (after_free && motion < waits.size()) behind.push_back(waits[motion]);
        after_free = false;
        ++motion;
    }
    return behind;
}

// Extra bytes only end waits early: the job takes less time than on a good
// line, and no less than its pauses.
void expect_ahead_of_the_controller(const GoodJob& good, std::uint32_t ticks) {
    EXPECT_LT(ticks, good.ticks);
    EXPECT_GE(ticks, pc::ticks_at(good.frees * 500'000));
}

const LineFault line_faults[] = {
    {"AnswersEveryMotion",
     [](FaultLine&) {},
     {2, 2, 2, 2, 2, 2},
     10 + free_ticks + 2,
     [](const GoodJob& good, const std::vector<std::uint32_t>& waits, std::uint32_t ticks) {
         EXPECT_EQ(waits, all(good.motions, motion_ticks));
         EXPECT_EQ(ticks, good.motions * motion_ticks + good.frees * free_ticks);
     }},
    // Each motion command ends after exactly 1000 ticks.
    {"NeverAnswers", [](FaultLine& line) { line.answer_motion = false; }, all(6, no_answer),
     6 * no_answer + free_ticks,
     [](const GoodJob& good, const std::vector<std::uint32_t>& waits, std::uint32_t ticks) {
         EXPECT_EQ(waits, all(good.motions, no_answer));
         EXPECT_EQ(ticks, good.motions * no_answer + good.frees * free_ticks);
     }},
    // The second byte of an answer ends the next wait at once. The answers
    // pile up two for each one taken, so that from the first pad's closing
    // move on one is always waiting: the program runs ahead of the controller.
    {"AnswersTwice",
     [](FaultLine& line) { line.answer_twice = true; },
     {2, 0, 2, 0, 0, 0},
     4 + free_ticks,
     [](const GoodJob& good, const std::vector<std::uint32_t>& waits, std::uint32_t ticks) {
         const std::size_t first_pad_closed = 8;  // the lift, a travel of two, the pad's six motions
         ASSERT_GT(waits.size(), first_pad_closed);
         EXPECT_EQ(std::vector<std::uint32_t>(waits.begin() + first_pad_closed + 1, waits.end()),
                   all(waits.size() - first_pad_closed - 1, 0));
         expect_ahead_of_the_controller(good, ticks);
     }},
    // A byte that comes between commands ends the next wait at once.
    {"SendsAByteBehindEveryFree",
     [](FaultLine& line) { line.chatter_after_free = true; },
     {2, 2, 2, 2, 2, 0},
     10 + free_ticks,
     [](const GoodJob& good, const std::vector<std::uint32_t>& waits, std::uint32_t ticks) {
         // Every free but the job's last, which ends it.
         EXPECT_EQ(waits_behind_frees(good, waits), all(good.frees - 1, 0));
         expect_ahead_of_the_controller(good, ticks);
     }},
    // Nothing leaves the port, so nothing answers.
    {"TransmitterStaysBusy", [](FaultLine& line) { line.tx_busy = true; }, all(6, no_answer),
     9 * dropped_frame_ticks + 6 * no_answer + free_ticks,
     [](const GoodJob& good, const std::vector<std::uint32_t>& waits, std::uint32_t ticks) {
         EXPECT_EQ(waits, all(good.motions, no_answer));
         const std::size_t frames = good.frames.size() / wire::frame_size;
         EXPECT_EQ(ticks, frames * dropped_frame_ticks + good.motions * no_answer + good.frees * free_ticks);
     }},
};

class LineFaults : public ::testing::TestWithParam<LineFault> {
protected:
    void SetUp() override {
        plotter::pos_x = plotter::pos_y = 0;
        line.answer_delay_ticks = motion_ticks;
        GetParam().set_up(line);
        tm.machine.uart.attach(&line);
        tm.machine.observer = &link;
    }

    bool busy() const { return line.tx_busy; }

    test::TestMachine tm;
    FaultLine line{tm.clock};
    WaitLog link;
};

TEST_P(LineFaults, ManualCommands) {
    const LineFault& c = GetParam();
    type_manual_sequence(tm.keys);
    EXPECT_EQ(console::main_program(), 0);
    EXPECT_EQ(frames::decode(line.sent_bytes()), busy() ? std::vector<std::string>{} : manual_frames);
    EXPECT_EQ(link.dropped, busy() ? manual_frames.size() * wire::frame_size : 0u);
    EXPECT_EQ(link.waits, c.manual_waits);
    EXPECT_EQ(link.timeouts, waits_of(c.manual_waits, no_answer));
    EXPECT_EQ(tm.ticks(), c.manual_ticks);
    EXPECT_EQ(plotter::pos_x, 40);
    EXPECT_EQ(plotter::pos_y, 0);
}

TEST_P(LineFaults, PlotJobOnTheDemoBoard) {
    const LineFault& c = GetParam();
    const GoodJob& good = good_job();
    redirect_to_demo(tm);
    run_demo_job();
    EXPECT_EQ(line.sent_bytes(), busy() ? Bytes{} : good.frames);
    EXPECT_EQ(link.dropped, busy() ? good.frames.size() : 0u);
    ASSERT_EQ(link.waits.size(), good.motions);
    EXPECT_EQ(link.timeouts, waits_of(link.waits, no_answer));
    c.check_job(good, link.waits, tm.ticks());
    EXPECT_EQ(plotter::pos_x, good.x);
    EXPECT_EQ(plotter::pos_y, good.y);
}

INSTANTIATE_TEST_SUITE_P(Rows, LineFaults, ::testing::ValuesIn(line_faults),
                         [](const auto& info) { return std::string(info.param.name); });

// The simulated controller behind the UART, with every third frame damaged
// on its way in. Its wire takes no time, so that the waits are whole ticks.
class GarbledSimLine : public pc::SerialLine {
public:
    static constexpr unsigned every = 3;

    explicit GarbledSimLine(pc::Clock& clock) : sim_(clock, {}) { garbler_.every = every; }

    bool rx_ready() override { return sim_.rx_ready(); }
    std::uint8_t rx() override { return sim_.rx(); }
    bool tx_ready() override { return sim_.tx_ready(); }
    void tx(std::uint8_t byte) override {
        sent.push_back(byte);
        sim_.tx(sim::garble(garbler_, sim_.controller().decoder(), byte));
    }
    std::uint64_t next_event_us() override { return sim_.next_event_us(); }

    const sim::Stats& stats() const { return sim_.controller().stats(); }
    Bytes sent;  // as the program sent them

private:
    host::SimLine sim_;
    sim::Garbler garbler_;
};

// Motion frames among the damaged ones (every third from the start).
std::size_t garbled_motions(const Bytes& frames) {
    std::size_t count = 0;
    const std::vector<std::string> all = frames::decode(frames);
    for (std::size_t i = GarbledSimLine::every - 1; i < all.size(); i += GarbledSimLine::every)
        count += is_motion(all[i]);
    return count;
}

class GarbledFrames : public ::testing::Test {
protected:
    void SetUp() override {
        plotter::pos_x = plotter::pos_y = 0;
        tm.machine.uart.attach(&line);
        tm.machine.observer = &link;
    }

    // The controller lost the damaged frames, only those, and found every
    // frame behind them.
    void expect_resynchronised() {
        const std::size_t frames = line.sent.size() / wire::frame_size;
        EXPECT_EQ(line.stats().bad_frames, frames / GarbledSimLine::every);
        EXPECT_EQ(line.stats().frames, frames - frames / GarbledSimLine::every);
        EXPECT_EQ(line.stats().skipped_bytes, frames / GarbledSimLine::every * wire::frame_size);
    }

    test::TestMachine tm;
    GarbledSimLine line{tm.clock};
    WaitLog link;
};

// The rails forward and carriage left frames are damaged, and so the exit
// frame; the other moves reach the controller.
TEST_F(GarbledFrames, ManualCommands) {
    type_manual_sequence(tm.keys);
    EXPECT_EQ(console::main_program(), 0);
    EXPECT_EQ(frames::decode(line.sent), manual_frames);
    expect_resynchronised();
    EXPECT_EQ(link.waits, (std::vector<std::uint32_t>{0, no_answer, 0, 0, no_answer, 0}));
    EXPECT_EQ(link.timeouts, 2u);
    EXPECT_EQ(tm.ticks(), 2 * no_answer + free_ticks);
    EXPECT_EQ(plotter::pos_x, 40);
    EXPECT_EQ(plotter::pos_y, 0);
    EXPECT_EQ(line.stats().position, (sim::Point{80, -40}));
}

// The program does not see the damage: it sends the frames it sends on a
// good line, and each damaged motion costs it one reply time-out.
TEST_F(GarbledFrames, PlotJobOnTheDemoBoard) {
    const GoodJob& good = good_job();
    redirect_to_demo(tm);
    run_demo_job();
    EXPECT_EQ(line.sent, good.frames);
    expect_resynchronised();
    const std::size_t lost = garbled_motions(good.frames);
    EXPECT_GT(lost, 0u);
    EXPECT_EQ(link.timeouts, lost);
    EXPECT_EQ(waits_of(link.waits, no_answer), lost);
    EXPECT_EQ(waits_of(link.waits, 0), good.motions - lost);
    EXPECT_EQ(tm.ticks(), lost * no_answer + good.frees * free_ticks);
    EXPECT_EQ(plotter::pos_x, good.x);
    EXPECT_EQ(plotter::pos_y, good.y);
}

}  // namespace
}  // namespace hardening
