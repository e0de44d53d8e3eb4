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

}  // namespace
