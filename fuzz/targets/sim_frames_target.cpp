// The simulated controller on an arbitrary byte stream. The first byte picks
// the controller's settings; the rest arrives one byte per byte time at
// 9600 baud, and the answers are taken as soon as they are due. The target
// checks what the program on the other end relies on: every frame is judged
// by its checksum, the pen goes where the good frames sent it, and every
// motion is answered, never before it arrived.
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "sim/controller.h"
#include "sim/frame_decoder.h"
#include "sim/svg.h"
#include "wire/commands.h"
#include "wire/describe.h"

namespace {

constexpr std::uint64_t byte_time_us = 1042;  // 10 bits at 9600 baud
// The last moment before "never", which next_reply_us() reports as the maximum.
constexpr std::uint64_t end_of_time = std::numeric_limits<std::uint64_t>::max() - 1;

// Rates a command line can ask for, the absurd ones included.
constexpr double step_rates[8] = {0, 0, 1, 500, 1e6, 1e-300, 1e300, 5e-324};

// Bits of the first byte.
constexpr unsigned rate_bits = 0x07;
constexpr unsigned silent_bit = 0x08;
constexpr unsigned answer_twice_bit = 0x10;
constexpr unsigned chatter_bit = 0x20;
// Fill in the checksum of every 15-byte piece, so that the model behind
// the decoder is reached by most inputs.
constexpr unsigned fix_checksums_bit = 0x40;
constexpr std::uint64_t chatter_after_us = 200'000;

sim::Settings settings_of(std::uint8_t bits) {
    sim::Settings s;
    s.step_rate = step_rates[bits & rate_bits];
    s.answer = (bits & silent_bit) == 0;
    s.answers_per_frame = (bits & answer_twice_bit) ? 2 : 1;
    s.chatter_after_us = (bits & chatter_bit) ? chatter_after_us : 0;
    return s;
}

std::vector<std::uint8_t> stream_of(const std::uint8_t* data, std::size_t size, bool fix_checksums) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!fix_checksums) return bytes;
    for (std::size_t at = 0; at + wire::frame_size <= bytes.size(); at += wire::frame_size) {
        std::span<std::uint8_t, wire::frame_size> frame(bytes.data() + at, wire::frame_size);
        const std::uint16_t sum = wire::checksum(frame);
        frame[wire::checksum_at] = static_cast<std::uint8_t>(sum >> 8);
        frame[wire::checksum_at + 1] = static_cast<std::uint8_t>(sum & 0xFF);
    }
    return bytes;
}

// What the good frames asked for, followed by the target.
struct Expected {
    sim::Point position;
    std::uint64_t motions = 0;
    std::uint64_t last_frame_us = 0;
    std::uint64_t last_answer_due_us = 0;
};

void check_window(const sim::ReceivedFrame& window) {
    fuzz_check(wire::has_header(window.bytes), "a window begins with the header");
    fuzz_check(window.good == wire::checksum_ok(window.bytes), "a window is judged by its checksum");
    for (char c : wire::describe(window.bytes))
        fuzz_check(c >= 0x20 && c < 0x7F, "a frame's description is printable");
}

void follow_frame(const wire::Frame& frame, std::uint64_t now, Expected& e) {
    e.last_frame_us = now;
    if (!wire::is_motion(frame[wire::command_at])) return;
    ++e.motions;
    const std::int16_t count = wire::count_of(frame);
    switch (frame[wire::command_at]) {
        case wire::rails_forward:
            e.position.y += count;
            break;
        case wire::rails_back:
            e.position.y -= count;
            break;
        case wire::carriage_left:
            e.position.x -= count;
            break;
        case wire::carriage_right:
            e.position.x += count;
            break;
        default:
            break;
    }
}

std::uint64_t answers_owed(const sim::Controller& c) {
    if (!c.settings().answer) return 0;
    return c.stats().motion_frames * static_cast<std::uint64_t>(c.settings().answers_per_frame) -
           c.stats().replies_sent;
}

// Takes every byte due by `now`. Motions run one after another, so their
// answers fall due in order; a chatter byte comes only after the quiet time
// behind the last frame.
void take_due(sim::Controller& c, std::uint64_t now, Expected& e) {
    while (c.reply_ready(now)) {
        const std::uint64_t due = c.next_reply_us();
        const std::uint64_t chatter_before = c.stats().chatter_sent;
        c.take_reply();
        if (c.stats().chatter_sent > chatter_before) {
            fuzz_check(now - e.last_frame_us >= c.settings().chatter_after_us,
                       "chatter waits for a quiet line");
            continue;
        }
        fuzz_check(due >= e.last_answer_due_us, "answers fall due in the order of their motions");
        e.last_answer_due_us = due;
    }
}

void receive(sim::Controller& c, std::uint8_t byte, std::uint64_t now, Expected& e) {
    const bool idle_before = answers_owed(c) == 0;
    const std::optional<sim::ReceivedFrame> window = c.receive(byte, now);
    if (!window) return;
    check_window(*window);
    if (!window->good) return;
    follow_frame(window->bytes, now, e);
    // A motion that finds the controller idle is answered when it is done,
    // at once without a step rate.
    if (!wire::is_motion(window->bytes[wire::command_at]) || !idle_before || !c.settings().answer) return;
    fuzz_check(c.next_reply_us() >= now, "an answer is not due before its frame arrived");
    if (c.settings().step_rate == 0)
        fuzz_check(c.reply_ready(now), "without a step rate the answer is due at once");
}

void check_drawing(const sim::Controller& c, const Expected& e, std::size_t fed) {
    const sim::Stats& s = c.stats();
    const sim::DecoderCounts& d = c.decoder().counts();
    fuzz_check(d.frames * wire::frame_size + d.skipped_bytes + c.decoder().pending() == fed,
               "every byte is in a frame, skipped or pending");
    fuzz_check(s.frames == d.frames && s.bad_frames == d.bad_frames, "the model counts the decoder's frames");
    fuzz_check(s.motion_frames == e.motions && s.position == e.position,
               "the pen is where the frames sent it");
    sim::Point at;
    std::uint64_t drawn = 0, travelled = 0;
    for (const sim::Segment& seg : c.drawing().segments) {
        fuzz_check(seg.from == at, "segments join up");
        const auto length =
            static_cast<std::uint64_t>(std::llabs(seg.to.x - seg.from.x) + std::llabs(seg.to.y - seg.from.y));
        (seg.drawn ? drawn : travelled) += length;
        at = seg.to;
    }
    fuzz_check(at == s.position, "the drawing ends where the pen is");
    fuzz_check(drawn == s.drawn_length && travelled == s.travel_length, "drawn and travelled lengths add up");
}

// The picture of any drawing is a whole SVG document with finite numbers.
void check_picture(const sim::Controller& c) {
    const std::string svg = sim::render_svg(c.drawing(), c.stats());
    fuzz_check(svg.ends_with("</svg>\n"), "the picture is a whole document");
    fuzz_check(svg.find("nan") == std::string::npos && svg.find("inf") == std::string::npos,
               "the picture's numbers are finite");
}

}  // namespace

int fuzz_sim_frames(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    sim::Controller controller(settings_of(data[0]));
    const std::vector<std::uint8_t> stream =
        stream_of(data + 1, size - 1, (data[0] & fix_checksums_bit) != 0);
    Expected expected;
    std::uint64_t now = 0;
    for (std::uint8_t byte : stream) {
        now += byte_time_us;
        receive(controller, byte, now, expected);
        take_due(controller, now, expected);
    }
    check_drawing(controller, expected, stream.size());
    check_picture(controller);
    take_due(controller, end_of_time, expected);
    fuzz_check(answers_owed(controller) == 0, "every motion is answered in the end");
    return 0;
}
