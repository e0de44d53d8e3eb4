// When the simulated device vanishes, and which of the program's bytes reach
// the controller around that point.
#include "sim/vanish_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames.h"
#include "sim/frame_decoder.h"

namespace {

// A motion frame as the program sends it.
wire::Frame motion(char command, int count) { return frames::encode(command, count, frames::motion_speed); }

// One piece of what the program sends: a frame, or the first bytes of one.
struct Piece {
    wire::Frame frame;
    std::size_t bytes = wire::frame_size;
};

Piece whole(const wire::Frame& f) { return {f}; }
Piece first_bytes(const wire::Frame& f, std::size_t n) { return {f, n}; }

wire::Frame bad_frame() {
    wire::Frame f = motion('1', 3);
    f[14] ^= 0x01;
    return f;
}

// Runs the stream through the schedule into a decoder, and tells it as runs:
// "30f" for 30 bytes fed, "7d" for 7 dropped, "cut" where the device has
// taken all it takes before it goes. At a cut the device first takes
// `taken_after_cut` more bytes (what was read with the last of them), then
// vanishes. Ends with what the decoder made of the bytes fed.
std::string run(const sim::VanishPlan& plan, const std::vector<Piece>& stream,
                std::size_t taken_after_cut = 0) {
    sim::VanishSchedule schedule(plan);
    sim::FrameDecoder decoder;
    std::string told;
    char run_kind = 0;
    std::size_t run_length = 0;
    const auto close_run = [&] {
        if (run_length) told += std::to_string(run_length) + run_kind + " ";
        run_length = 0;
    };
    bool cut = false;
    std::size_t after_cut = 0;
    for (const Piece& piece : stream) {
        for (std::size_t i = 0; i < piece.bytes; ++i) {
            const char kind = schedule.take_byte() == sim::ByteFate::fed ? 'f' : 'd';
            if (kind != run_kind) close_run();
            run_kind = kind;
            ++run_length;
            if (kind == 'f') {
                decoder.feed(piece.frame[i]);
                schedule.frames_counted(decoder.counts().frames);
            }
            if (!cut && schedule.cut()) {
                close_run();
                told += "cut ";
                cut = true;
            } else if (cut) {
                ++after_cut;
            }
            if (cut && after_cut == taken_after_cut) {
                schedule.vanished();
                cut = false;
                after_cut = 0;
            }
        }
    }
    close_run();
    const sim::DecoderCounts& c = decoder.counts();
    return told + "| " + std::to_string(c.frames) + " good " + std::to_string(c.bad_frames) + " bad " +
           std::to_string(c.skipped_bytes) + " skipped";
}

struct Case {
    const char* what;
    sim::VanishPlan plan;
    std::vector<Piece> stream;
    std::size_t taken_after_cut;
    std::string told;
};

TEST(VanishSchedule, CutsAfterTheNthGoodFrameOrSevenBytesIntoTheNext) {
    const wire::Frame a = motion('1', 40), b = motion('4', 300), c = motion('3', 5);
    const std::vector<Case> cases = {
        {"never without a frame count",
         {},
         {whole(a), whole(b), whole(c)},
         0,
         "45f | 3 good 0 bad 0 skipped"},
        {"after a whole frame",
         {.after_frames = 2},
         {whole(a), whole(b), whole(c)},
         0,
         "30f cut 15f | 3 good 0 bad 0 skipped"},
        {"a frame read behind the cut is lost with the device",
         {.after_frames = 2},
         {whole(a), whole(b), whole(c), whole(c)},
         15,
         "30f cut 15d 15f | 3 good 0 bad 0 skipped"},
        {"a bad frame does not count",
         {.after_frames = 2},
         {whole(a), whole(bad_frame()), whole(b), whole(c)},
         0,
         "45f cut 15f | 3 good 1 bad 15 skipped"},
        {"in the middle of a frame, resent whole after",
         {.after_frames = 2, .mid_frame = true},
         {whole(a), whole(b), first_bytes(c, 7), whole(c)},
         0,
         "30f 7d cut 15f | 3 good 0 bad 0 skipped"},
        {"the rest of the cut frame, read with its first bytes, is lost too",
         {.after_frames = 2, .mid_frame = true},
         {whole(a), whole(b), whole(c), whole(c)},
         8,
         "30f 7d cut 8d 15f | 3 good 0 bad 0 skipped"},
        {"once unless told more",
         {.after_frames = 1},
         {whole(a), whole(b), whole(c)},
         0,
         "15f cut 30f | 3 good 0 bad 0 skipped"},
        {"again after every further N frames",
         {.after_frames = 1, .times = 2},
         {whole(a), whole(b), whole(c)},
         0,
         "15f cut 15f cut 15f | 3 good 0 bad 0 skipped"},
        {"mid-frame twice counts the resent frame once",
         {.after_frames = 1, .mid_frame = true, .times = 2},
         {whole(a), first_bytes(b, 7), whole(b), first_bytes(c, 7), whole(c)},
         0,
         "15f 7d cut 15f 7d cut 15f | 3 good 0 bad 0 skipped"},
    };
    for (const Case& k : cases) EXPECT_EQ(run(k.plan, k.stream, k.taken_after_cut), k.told) << k.what;
}

}  // namespace
