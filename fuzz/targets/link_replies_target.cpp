// What the cable can feed the program: a fixed board is plotted while the
// controller's side of the line answers as the input says, one input byte
// per motion frame: no answer, one or several bytes, late, after the reply
// time-out, or with the transmitter held busy. The program never examines
// an answer and counts a missing one as received, so the frames it sends,
// its logs and the pen position it keeps must be exactly those of a job
// with a controller that answers every frame at once.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "board/pdif_lists.h"
#include "board/plot_job.h"
#include "fuzz_targets.h"
#include "pc/link_observer.h"
#include "pc/serial_line.h"
#include "plotter/link.h"
#include "test_machine.h"

namespace {

constexpr const char* board_path = "work/plotter/pcad/comm2_p.pdf";

// Two pads turned a quarter turn, the outline, a straight and a slanting
// trace, and a trace continued over two lines.
constexpr const char* board_text =
    "{SUBCOMP\n{COMP_DEF R1206\n{PIN_DEF\n[Ly \"PIN\"]\n{P 1 A B {C -50 0}}\n{P 2 A B {C 50 0}}\n}\n}\n"
    "{I U1\n{Pl 1000 2000}\n{Ro 1}\n}\n}\n"
    "{ANNOTATE\n{R 0 0 400 300}\n}\n"
    "{NET_DEF\n{N GND\n[Ly \"SOLDER\"]\n{W 100 200 300 200}\n{W 300 200 340 290}\n"
    "{W 340 290 100 250\n120 230}\n}\n}\n";

// Held busy this long, the transmitter makes the program drop a byte.
constexpr std::uint32_t busy_ticks = 12;
constexpr std::uint8_t busy_code = 0xFF;

// What one job left behind: every byte the program tried to send, in order
// (sent or dropped), both logs and the pen position.
struct JobResult {
    std::vector<std::uint8_t> attempted;
    std::string components_log;
    std::string nets_log;
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const JobResult&) const = default;
};

// The controller's side of the line, answering as the script says: per
// motion frame, bits 0-1 give the number of answer bytes and bits 2-7 how
// many ticks later they come; 0xFF answers at once and then holds the
// transmitter busy, so that the first byte of the next frame is dropped.
// Once the script is used up, every frame is answered at once.
class ScriptedAnswers : public pc::SerialLine {
public:
    ScriptedAnswers(pc::VirtualClock& clock, const std::uint8_t* script, std::size_t size)
        : clock_(clock), script_(script, script + size) {}

    bool rx_ready() override { return !rx_.empty() && rx_.front().ready_us <= clock_.now_us(); }
    std::uint8_t rx() override {
        if (!rx_ready()) return 0;
        const std::uint8_t byte = rx_.front().byte;
        rx_.pop_front();
        return byte;
    }
    bool tx_ready() override { return clock_.now_us() >= busy_until_us_; }
    void tx(std::uint8_t) override {}
    std::uint64_t next_event_us() override {
        std::uint64_t next = rx_.empty() ? pc::no_event : rx_.front().ready_us;
        if (busy_until_us_ > clock_.now_us() && busy_until_us_ < next) next = busy_until_us_;
        return next;
    }

    // The program waits for the answer to a motion frame.
    void motion_sent() {
        const std::uint8_t code = next_code();
        const std::uint64_t now = clock_.now_us();
        if (code == busy_code) {
            rx_.push_back({now, code});
            busy_until_us_ = pc::tick_start_us(pc::full_ticks_at(now) + busy_ticks);
            return;
        }
        const std::uint32_t delay = ticks_of(code >> 2);
        const std::uint64_t ready = delay == 0 ? now : pc::tick_start_us(pc::full_ticks_at(now) + delay);
        for (int i = 0; i < (code & 3); ++i) rx_.push_back({ready, code});
    }

private:
    struct Pending {
        std::uint64_t ready_us;
        std::uint8_t byte;
    };

    std::uint8_t next_code() {
        if (script_.empty()) return 1;
        const std::uint8_t code = script_.front();
        script_.pop_front();
        return code;
    }
    // 0 to 47 ticks, then around the 1000-tick reply time-out.
    static std::uint32_t ticks_of(unsigned delay) { return delay < 48 ? delay : 990 + 2 * (delay - 48); }

    pc::VirtualClock& clock_;
    std::deque<std::uint8_t> script_;
    std::deque<Pending> rx_;
    std::uint64_t busy_until_us_ = 0;
};

// Records what the program tries to send and tells the line when a motion
// frame waits for its answer.
class Attempts : public pc::LinkObserver {
public:
    Attempts(std::vector<std::uint8_t>& bytes, ScriptedAnswers* line) : bytes_(bytes), line_(line) {}
    void byte_sent(std::uint32_t, std::uint8_t byte) override { bytes_.push_back(byte); }
    void byte_dropped(std::uint32_t, std::uint8_t byte) override { bytes_.push_back(byte); }
    void reply_wait(std::uint32_t, bool waiting) override {
        if (waiting && line_) line_->motion_sent();
    }

private:
    std::vector<std::uint8_t>& bytes_;
    ScriptedAnswers* line_;
};

// Runs the job on the test machine; `answers` replaces its line when given.
JobResult run_job(ScriptedAnswers* answers, test::TestMachine& tm) {
    JobResult result;
    Attempts attempts(result.attempted, answers);
    if (answers) tm.machine.uart.attach(answers);
    tm.machine.observer = &attempts;
    plotter::pos_x = 0;
    plotter::pos_y = 0;
    board::pin_count = 0;
    board::rotation = 0;
    tm.write_file(board_path, board_text);
    board::plot_job();
    tm.machine.observer = nullptr;
    result.components_log = tm.read_file("p_pars_2.log");
    result.nets_log = tm.read_file("p_parser.log");
    result.x = plotter::pos_x;
    result.y = plotter::pos_y;
    return result;
}

const JobResult& answered_at_once() {
    static const JobResult result = [] {
        test::TestMachine tm;
        return run_job(nullptr, tm);
    }();
    return result;
}

}  // namespace

int fuzz_link_replies(const std::uint8_t* data, std::size_t size) {
    const JobResult& expected = answered_at_once();
    test::TestMachine tm;
    ScriptedAnswers answers(tm.clock, data, size);
    const JobResult got = run_job(&answers, tm);
    fuzz_check(got.attempted == expected.attempted, "the frames do not depend on the answers");
    fuzz_check(got.components_log == expected.components_log && got.nets_log == expected.nets_log,
               "the logs do not depend on the answers");
    fuzz_check(got.x == expected.x && got.y == expected.y,
               "the pen position is the sum of the steps commanded");
    fuzz_check(tm.machine.heap.blocks() == 0, "the job releases its memory");
    tm.machine.uart.attach(&tm.line);
    return 0;
}
