// The whole plot job on an arbitrary board file, on the test machine: its
// line answers every motion frame at once and its clock makes waits free.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/nets.h"
#include "board/pdif_lists.h"
#include "board/plot_job.h"
#include "board/steps.h"
#include "frames.h"
#include "fuzz_targets.h"
#include "pc/link_observer.h"
#include "plotter/link.h"
#include "test_machine.h"
#include "wire/frame_assembler.h"

namespace {

// Where the job finds its board file, below drive D:.
constexpr const char* board_path = "work/plotter/pcad/comm2_p.pdf";
// As small a heap as the job can start with: the net pass holds its
// 6784-byte store and its 512-byte line buffer, and little more fits.
constexpr std::size_t small_heap_bytes = 8192;
// Bytes of the line's record kept at most; a long staircase sends millions.
constexpr std::size_t sent_record_limit = 1 << 16;
// Steps of drawn lines a board may ask for. A drawn line is a staircase of
// up to one frame per step, 65535 steps per axis at most; a few hundred
// thousand steps take a second on the sanitized build, and a board with
// more tells the fuzzer nothing new.
constexpr std::uint64_t drawing_step_limit = 250'000;

// Watches the link: every motion frame is answered by the test line, so a
// reply that times out or a byte that is dropped means the program sent
// something that was not a whole frame. It reads the frames as the plotter
// would, checks their header and checksum and adds up their counts, which
// must come to the pen position the program keeps. It also empties the
// line's record of sent bytes when that grows long (the line counts the
// bytes of the frame it answers apart from that record).
class LinkWatch : public pc::LinkObserver {
public:
    explicit LinkWatch(test::ScriptLine& line) : line_(line) {}

    void byte_sent(std::uint32_t, std::uint8_t byte) override {
        hash_ = (hash_ ^ byte) * fnv_prime;
        if (frames_.offer(byte, true)) take_frame(frames_.frame().bytes);
    }
    void byte_dropped(std::uint32_t, std::uint8_t) override { fuzz_check(false, "a byte was dropped"); }
    void reply_timed_out(std::uint32_t) override { fuzz_check(false, "a reply timed out"); }
    void reply_wait(std::uint32_t, bool waiting) override {
        if (waiting && line_.sent.size() > sent_record_limit) line_.sent.clear();
    }

    // FNV-1a of every byte sent: jobs compare by it without keeping the bytes.
    std::uint64_t hash() const { return hash_; }

    void check_position() const {
        fuzz_check(!frames_.mid_frame(), "the job ends on a whole frame");
        fuzz_check(x_ == plotter::pos_x && y_ == plotter::pos_y,
                   "the pen position is the sum of the steps sent");
    }

private:
    void take_frame(const wire::Frame& frame) {
        fuzz_check(wire::has_header(frame), "a frame begins with its header");
        fuzz_check(wire::checksum_ok(frame), "a frame carries its checksum");
        const std::int16_t count = wire::count_of(frame);
        switch (frame[wire::command_at]) {
            case wire::rails_forward:
                y_ = static_cast<std::int16_t>(y_ + count);
                break;
            case wire::rails_back:
                y_ = static_cast<std::int16_t>(y_ - count);
                break;
            case wire::carriage_left:
                x_ = static_cast<std::int16_t>(x_ - count);
                break;
            case wire::carriage_right:
                x_ = static_cast<std::int16_t>(x_ + count);
                break;
            default:
                break;
        }
    }

    test::ScriptLine& line_;
    wire::FrameAssembler frames_;
    std::int16_t x_ = 0;
    std::int16_t y_ = 0;
    static constexpr std::uint64_t fnv_prime = 0x100000001b3;
    std::uint64_t hash_ = 0xcbf29ce484222325;
};

// Steps of all drawn lines of the records in wire_store: the staircase to a
// point moves each axis by the distance between the points' step values.
std::uint64_t drawing_steps() {
    std::uint64_t steps = 0;
    for (std::size_t at = 0, record = 0; record < board::wire_count && at < board::wire_next; ++record) {
        const board::WireRecord wire = board::wire_record(at);
        const std::size_t values = board::record_values(wire);
        if (at + 1 + values > board::wire_next) break;
        for (std::size_t v = 2; v + 1 < values; v += 2)
            for (std::size_t axis = 0; axis < 2; ++axis) {
                const int from = board::step_value(wire.values[v - 2 + axis]);
                const int to = board::step_value(wire.values[v + axis]);
                steps += static_cast<std::uint64_t>(std::abs(to - from));
            }
        at += 1 + values;
    }
    return steps;
}

// Reads the nets of the board as the job will, to see how much it draws.
std::uint64_t board_drawing_steps() {
    if (!board::obtain_wire_store()) return 0;
    board::read_nets(board::board_file);
    const std::uint64_t steps = drawing_steps();
    board::release_wire_store();
    return steps;
}

// The program state that one job leaves for the next: each input starts as
// a freshly started program would.
void reset_program_state() {
    plotter::pos_x = 0;
    plotter::pos_y = 0;
    board::pin_count = 0;
    board::rotation = 0;
}

// What a job left for the operator and the plotter.
struct JobOutcome {
    bool ran = false;  // false for a board that draws too much to try
    std::uint64_t frames_hash = 0;
    std::string components_log;
    std::string nets_log;
    std::string screen;
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const JobOutcome&) const = default;
};

std::string screen_text(const test::TestMachine& tm) {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += tm.row_text(row) + '\n';
    return text;
}

JobOutcome run_plot_job(const std::string& board_text, std::size_t heap_limit) {
    test::TestMachine tm;
    LinkWatch watch(tm.line);
    tm.machine.heap.set_limit(heap_limit);
    reset_program_state();
    tm.write_file(board_path, board_text);
    JobOutcome outcome;
    if (board_drawing_steps() > drawing_step_limit) return outcome;
    tm.machine.observer = &watch;

    board::plot_job();

    tm.machine.observer = nullptr;
    // The job creates both logs whenever it gets its first store, and it
    // gives back every block it obtained.
    fuzz_check(std::filesystem::exists(tm.dir / "p_pars_2.log"), "p_pars_2.log exists");
    fuzz_check(std::filesystem::exists(tm.dir / "p_parser.log"), "p_parser.log exists");
    fuzz_check(tm.machine.heap.blocks() == 0 && tm.machine.heap.in_use() == 0, "the job releases its memory");
    watch.check_position();
    outcome.ran = true;
    outcome.frames_hash = watch.hash();
    outcome.components_log = tm.read_file("p_pars_2.log");
    outcome.nets_log = tm.read_file("p_parser.log");
    outcome.screen = screen_text(tm);
    outcome.x = plotter::pos_x;
    outcome.y = plotter::pos_y;
    return outcome;
}

std::string text_of(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The board as a DOS editor would have saved it: CR LF line ends, and a
// Ctrl-Z behind the text with leftovers after it.
std::string dos_saved(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out + "\x1a{SUBCOMP\n{ANNOTATE\n";
}

}  // namespace

int fuzz_plot_job(const std::uint8_t* data, std::size_t size) {
    run_plot_job(text_of(data, size), static_cast<std::size_t>(-1));
    return 0;
}

int fuzz_plot_job_small_heap(const std::uint8_t* data, std::size_t size) {
    run_plot_job(text_of(data, size), small_heap_bytes);
    return 0;
}

int fuzz_board_text_mode(const std::uint8_t* data, std::size_t size) {
    const std::string text = text_of(data, size);
    const JobOutcome plain = run_plot_job(text, static_cast<std::size_t>(-1));
    if (!plain.ran) return 0;
    const JobOutcome dos = run_plot_job(dos_saved(text), static_cast<std::size_t>(-1));
    fuzz_check(dos == plain, "CR LF line ends and a Ctrl-Z end read as the plain text");
    return 0;
}
