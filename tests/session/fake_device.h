// A serial device of the test's making for a session: the plotter at its far
// end takes whole frames (finding the next header after a cut-off one, as
// the controller does), answers each motion frame, and records what it
// took. The script makes the device go away at a byte of a frame, with or
// without the answer to it, and lets it be opened again a while later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "line/device_line.h"
#include "pc/clock.h"
#include "pc/virtual_clock.h"
#include "wire/frame.h"

namespace test {

// What the plotter at the far end took, in order: each frame in the words
// of frames.h ("F 40"), or the bytes of a cut-off one it gave up on ("bad
// 41 5A 31"), with the program's time (and tick) when its last byte came.
struct PlotterRecord {
    struct Taken {
        std::uint64_t us;
        std::uint32_t tick;
        std::string frame;
        bool operator==(const Taken&) const = default;
        // "F 40 at 1538462 us (tick 28)", for a failing test's message.
        friend std::ostream& operator<<(std::ostream& out, const Taken& t) {
            return out << t.frame << " at " << t.us << " us (tick " << t.tick << ")";
        }
    };
    std::vector<Taken> taken;
    std::vector<std::string> frames() const;
    // The same, of frames `from` to `to` (counted from 0, `to` left out).
    std::vector<std::string> frames(std::size_t from, std::size_t to) const;
    // How many whole frames.
    std::size_t whole() const;
    int reopens = 0;
    bool closed = false;
};

class FakeDevice : public host::DeviceLine {
public:
    // `clock`: the program's, which times the answers and the record;
    // `wall`: the host's, which a reopen goes by.
    FakeDevice(pc::Clock& clock, pc::VirtualClock& wall, PlotterRecord& record)
        : clock_(clock), wall_(wall), record_(record) {}

    // The device goes away as byte `byte` (1 to 15) of the `frame`-th frame
    // the plotter takes (counted from 1, the host's too) is written: a
    // byte before the 15th never reaches it; the 15th does, and the answer
    // to the frame goes away with the device. Called again, the device goes
    // again at the next point once it is back.
    void go_away_at(std::uint64_t frame, std::size_t byte) { aways_.push_back({frame, byte, true}); }
    // The same at the 15th byte, which the machine took but had not sent
    // when the device went: the plotter never has it.
    void go_away_at_last_byte_unsent(std::uint64_t frame) {
        aways_.push_back({frame, wire::frame_size, false});
    }
    // Once back, the device goes again as the `byte`-th byte written since
    // is: before the 15th it never reaches the plotter, nor does a 15th
    // that had not left (`drained` false).
    void go_again_at(std::size_t byte, bool drained = true) { aways_.push_back({0, byte, drained}); }
    // The device goes away now, between frames (at the menu, in a pause),
    // as a pulled adapter does whatever the program is doing.
    void go_away_now() { go_away({0, true}); }
    // How long (on the wall) a reopen fails after the device went.
    static constexpr std::uint64_t default_away_us = 1'000'000;
    std::uint64_t away_for_us = default_away_us;
    std::uint32_t answer_delay_ticks = 0;
    // No answer comes before the wall reaches `wall_us`: a motion that takes
    // the plotter that long, whatever the program's clock says meanwhile.
    void hold_answers_until(std::uint64_t wall_us) { answers_held_until_wall_us_ = wall_us; }

    bool rx_ready() override;
    std::uint8_t rx() override;
    bool tx_ready() override { return presence_ != host::Presence::gone; }
    void tx(std::uint8_t byte) override;
    std::uint64_t next_event_us() override;

    std::string name() const override { return "/dev/plotter"; }
    void close() override { record_.closed = true; }

    host::Presence presence() const override { return presence_; }
    const std::string& node_path() const override { return node_path_; }
    const host::Departure& departure() const override { return departure_; }
    bool reopen(std::string& error) override;
    bool comes_back() const override { return true; }
    void take_up() override;
    void take_as_received(std::uint8_t byte) override { answers_.push_front({0, byte}); }
    void check_node(bool) override {}

private:
    struct Answer {
        std::uint64_t ready_us;
        std::uint8_t byte;
    };
    void go_away(const host::Departure& departure);
    // The frame under way is whole: taken, or given up up to the next header.
    void take_frame();

    pc::Clock& clock_;
    pc::VirtualClock& wall_;
    PlotterRecord& record_;
    struct Away {
        std::uint64_t frame;  // 0: counted from the device's return
        std::size_t byte;
        bool drained;  // the bytes written had left the machine
    };
    std::deque<Away> aways_;  // the next first
    std::size_t written_since_back_ = 0;
    host::Presence presence_ = host::Presence::present;
    host::Departure departure_;
    std::uint64_t gone_at_us_ = 0;  // on the wall
    const std::string node_path_ = "/dev/ttyUSB7";
    std::vector<std::uint8_t> under_way_;
    std::uint64_t frames_taken_ = 0;
    std::deque<Answer> answers_;
    std::uint64_t answers_held_until_wall_us_ = 0;
};

}  // namespace test
