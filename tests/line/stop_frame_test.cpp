// The stop frame the host sends when a run ends early: the bytes of
// stop_motion, with the program's patience for a busy transmitter.
#include <gtest/gtest.h>

#include "line/sim_line.h"
#include "line/stop_frame.h"
#include "pc/virtual_clock.h"
#include "session/link_status.h"

namespace {

// A line whose transmitter never takes a byte, or that has gone away.
class StuckLine : public host::HostLine {
public:
    bool rx_ready() override { return false; }
    std::uint8_t rx() override { return 0; }
    bool tx_ready() override { return false; }
    void tx(std::uint8_t) override { ++written; }
    std::string name() const override { return "stuck"; }
    void close() override {}
    bool gone() const override { return is_gone; }
    int written = 0;
    bool is_gone = false;
};

TEST(StopFrame, IsTheStopMotionFrame) {
    const wire::Frame expected = {0x41, 0x5A, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xCB};
    EXPECT_EQ(host::stop_frame(), expected);
}

TEST(StopFrame, ReachesTheController) {
    pc::VirtualClock clock;
    host::SimLine line(clock, {});
    pc::LineSettings settings;
    settings.baud = 9600;
    settings.data_bits = 8;
    line.configure(settings);
    host::LinkStatus status;
    host::FrameFeed feed(status);
    host::send_stop_frame(line, clock, &feed);
    EXPECT_EQ(line.controller().stats().frames, 1u);
    EXPECT_EQ(status.counts().frames, 1u);
    EXPECT_EQ(status.counts().bytes_dropped, 0u);
    EXPECT_EQ(clock.now(), 13 * 1042u);  // the last byte waits in the holding register
}

TEST(StopFrame, BusyTransmitterDropsEachByteAfterTheLinksPutTimeout) {
    pc::VirtualClock clock;
    StuckLine line;
    host::LinkStatus status;
    host::FrameFeed feed(status);
    host::send_stop_frame(line, clock, &feed);
    EXPECT_EQ(line.written, 0);
    EXPECT_EQ(status.counts().bytes_dropped, 15u);
    EXPECT_EQ(pc::ticks_at(clock.now()), 150u);
}

TEST(StopFrame, GoneLineIsNotWaitedFor) {
    pc::VirtualClock clock;
    StuckLine line;
    line.is_gone = true;
    host::LinkStatus status;
    host::FrameFeed feed(status);
    host::send_stop_frame(line, clock, &feed);
    EXPECT_EQ(status.counts().bytes_offered, 0u);
    EXPECT_EQ(clock.now(), 0u);
}

// A device that goes after taking `goes_after` bytes: its next byte finds
// the line gone. It answers a motion frame once it has taken one whole.
class VanishingLine : public host::HostLine {
public:
    bool rx_ready() override { return answers > 0 && !is_gone; }
    std::uint8_t rx() override {
        --answers;
        return 0x06;
    }
    bool tx_ready() override { return !is_gone; }
    void tx(std::uint8_t byte) override {
        taken.push_back(byte);
        if (taken.size() == goes_after) is_gone = true;
        if (taken.size() % 15 == 0) ++answers;
    }
    std::string name() const override { return "vanishing"; }
    void close() override {}
    bool gone() const override { return is_gone; }

    std::size_t goes_after = 0;
    std::vector<std::uint8_t> taken;
    int answers = 0;
    bool is_gone = false;
};

// A host's pen-up frame.
const plotter::EncodedFrame lift =
    plotter::encode_frame(plotter::motion_frame(plotter::up_command, 10, plotter::speed));

// Counts what the host's sender tells its observer.
struct Told : host::LinkStatus {
    void frame_given_up(std::uint32_t tick) override {
        ++given_up;
        LinkStatus::frame_given_up(tick);
    }
    int given_up = 0;
};

// The device goes in the middle of a host's pen frame; the turn holds the
// run (the clock standing still) until it is back, as a device hold does,
// and sends what it had cut off again from its first byte. No byte is
// dropped, the rest follows, and the wait takes the answer to the frame as
// it finally went: none is left over.
TEST(HostMotion, ADeviceThatGoesIsHeldForAndItsFrameAnsweredOnce) {
    pc::VirtualClock clock;
    VanishingLine line;
    line.goes_after = 7;
    Told status;
    host::FrameFeed feed(status);
    int holds = 0;
    const host::HostTurn turn = [&] {
        if (!line.is_gone) return;
        ++holds;
        line.is_gone = false;
        line.goes_after = 0;                                           // for good this time
        line.taken.erase(line.taken.begin(), line.taken.begin() + 7);  // the new device has none of it
        for (std::size_t i = 0; i < 7; ++i) line.tx(lift[i]);
    };
    host::send_host_motion(line, clock, &feed, lift, turn);
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(line.taken, std::vector<std::uint8_t>(lift.begin(), lift.end()));
    EXPECT_EQ(status.counts().frames, 1u);
    EXPECT_EQ(status.counts().bytes_dropped, 0u);
    EXPECT_EQ(status.counts().bytes_received, 1u);
    EXPECT_EQ(status.counts().timeouts, 0u);
    EXPECT_FALSE(line.rx_ready());
    EXPECT_EQ(clock.now(), 0u);
}

// A device found gone by the look that follows a turn (the write or the
// read that failed just then), not by a byte it refused: the wait gives the
// turn a look at it first, which holds the run, instead of giving the frame
// up or its answer for timed out. The transmitter is busy for two looks
// after each byte.
class GoesAtALookLine : public host::HostLine {
public:
    bool rx_ready() override { return !looks_gone(!answer_owed) && answer_owed; }
    std::uint8_t rx() override {
        answer_owed = false;
        return 0x06;
    }
    bool tx_ready() override {
        if (looks_gone(busy_looks > 0)) return false;
        if (busy_looks == 0) return true;
        --busy_looks;
        return false;
    }
    void tx(std::uint8_t byte) override {
        taken.push_back(byte);
        busy_looks = 2;
        if (taken.size() == 15 && answers) answer_owed = true;
    }
    std::string name() const override { return "goes at a look"; }
    void close() override {}
    bool gone() const override { return is_gone; }

    // The device goes at the first look after a turn, while the program
    // waits, once `goes_after` bytes are taken.
    bool looks_gone(bool waiting) {
        if (!is_gone && waiting && turn_just_ran && taken.size() == goes_after) is_gone = true;
        turn_just_ran = false;
        return is_gone;
    }

    std::size_t goes_after = 0;
    bool answers = true;  // else the device takes the answer with it
    std::vector<std::uint8_t> taken;
    bool answer_owed = false;
    int busy_looks = 0;
    bool is_gone = false;
    bool turn_just_ran = false;
};

TEST(HostMotion, ADeviceFoundGoneRightAfterATurnIsHeldFor) {
    for (const std::size_t goes_after : {std::size_t{1}, std::size_t{15}}) {
        SCOPED_TRACE(goes_after == 15 ? "in the answer's wait" : "after the first byte");
        pc::VirtualClock clock;
        GoesAtALookLine line;
        line.goes_after = goes_after;
        line.answers = goes_after != 15;
        Told status;
        host::FrameFeed feed(status);
        int holds = 0;
        const host::HostTurn turn = [&] {
            line.turn_just_ran = true;
            if (!line.is_gone) return;
            ++holds;
            line.is_gone = false;
            line.goes_after = 0;
            // Back; an answer the device took with it is taken as received.
            if (!line.answers) line.answer_owed = true;
        };
        host::send_host_motion(line, clock, &feed, lift, turn);
        EXPECT_EQ(holds, 1);
        EXPECT_EQ(line.taken, std::vector<std::uint8_t>(lift.begin(), lift.end()));
        EXPECT_EQ(status.given_up, 0);
        EXPECT_EQ(status.counts().bytes_received, 1u);
        EXPECT_EQ(status.counts().timeouts, 0u);
    }
}

// With no one to hold the run for it (the run ending), a device that goes
// takes no more of the frame: the frame is given up there, not dropped a
// byte at a time after the put time-out of each.
TEST(HostFrame, ALineGoneThatNoOneHoldsForGivesTheFrameUp) {
    pc::VirtualClock clock;
    VanishingLine line;
    line.goes_after = 7;
    Told status;
    host::FrameFeed feed(status);
    EXPECT_FALSE(host::send_host_frame(line, clock, &feed, host::stop_frame()));
    EXPECT_EQ(line.taken.size(), 7u);
    EXPECT_EQ(status.counts().bytes_offered, 7u);
    EXPECT_EQ(status.counts().bytes_dropped, 0u);
    EXPECT_EQ(status.given_up, 1);
    EXPECT_EQ(clock.now(), 0u);
}

}  // namespace
