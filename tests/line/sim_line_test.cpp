// The simulated line: bytes take their time on the wire at the configured
// baud rate, and the controller's answer comes once the motion is done.
// Virtual time gives exact microseconds and ticks.
#include <gtest/gtest.h>

#include "frames.h"
#include "line/sim_line.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/virtual_clock.h"
#include "plotter/link.h"

namespace {

pc::LineSettings line_9600_8n1() {
    pc::LineSettings s;
    s.baud = 9600;
    s.data_bits = 8;
    return s;
}

TEST(ByteTime, CountsStartParityAndStopBits) {
    pc::LineSettings s = line_9600_8n1();
    EXPECT_EQ(host::byte_time_us(s), 1042u);  // 10 bits: 1041.7 us, rounded up
    s.data_bits = 7;
    s.parity = 'E';
    s.stop_bits = 2;
    EXPECT_EQ(host::byte_time_us(s), 1146u);  // 11 bits
    s.baud = 0;
    EXPECT_EQ(host::byte_time_us(s), 0u);
}

const wire::Frame rails_forward_40 = frames::encode("F 40");

// One byte on the wire and one in the holding register behind it.
TEST(SimLine, HoldingRegisterTakesOneByteBehindTheWire) {
    pc::VirtualClock clock;
    host::SimLine line(clock, {});
    line.configure(line_9600_8n1());
    ASSERT_TRUE(line.tx_ready());
    line.tx(0x41);
    ASSERT_TRUE(line.tx_ready());
    line.tx(0x5A);
    EXPECT_FALSE(line.tx_ready());
    EXPECT_EQ(line.next_event_us(), 1042u);         // the first byte is out, the second goes on the wire
    EXPECT_EQ(line.next_input_us(), pc::no_event);  // nothing for a wait that only input ends
    clock.advance_us(1041);
    EXPECT_FALSE(line.tx_ready());
    clock.advance_us(1);
    EXPECT_TRUE(line.tx_ready());
}

TEST(SimLine, AnswerComesWhenTheMotionIsDone) {
    pc::VirtualClock clock;
    sim::Settings settings;
    settings.step_rate = 100;  // 40 steps: 0.4 s
    host::SimLine line(clock, settings);
    line.configure(line_9600_8n1());
    for (std::uint8_t b : rails_forward_40) {
        clock.wait_until(line.next_event_us() == pc::no_event ? clock.now() : line.next_event_us(), -1, 0);
        ASSERT_TRUE(line.tx_ready());
        line.tx(b);
    }
    // The last byte is in at 15 byte times, the motion takes 0.4 s, and the
    // answer byte takes its own byte time back.
    const std::uint64_t answer_at = 16 * 1042 + 400'000;
    EXPECT_EQ(line.next_event_us(), 14 * 1042u);  // the holding register empties
    clock.wait_until(15 * 1042, -1, 0);
    EXPECT_EQ(line.next_event_us(), answer_at - 1042);
    clock.wait_until(answer_at - 1042, -1, 0);
    EXPECT_EQ(line.next_event_us(), answer_at);
    clock.wait_until(answer_at - 1, -1, 0);
    EXPECT_FALSE(line.rx_ready());
    clock.advance_us(1);
    ASSERT_TRUE(line.rx_ready());
    EXPECT_EQ(line.rx(), 0x06);
    EXPECT_FALSE(line.rx_ready());
    EXPECT_EQ(line.controller().stats().position, (sim::Point{0, 40}));
}

// Through the UART, as the program drives it: the link's own waits idle on
// the virtual clock until the wire and the motion are done.
TEST(SimLine, MotionCommandTakesWireAndMotionTime) {
    pc::Machine machine;
    pc::VirtualClock clock;
    sim::Settings settings;
    settings.step_rate = 100;
    host::SimLine line(clock, settings);
    machine.clock = &clock;
    machine.uart.attach(&line);
    pc::MachineScope scope(machine);
    plotter::pos_y = 0;

    plotter::uart_open();
    plotter::rails_forward(40, 80);
    EXPECT_EQ(clock.now(), 16 * 1042u + 400'000u);
    EXPECT_EQ(pc::bios_ticks(), 7u);  // 0.417 s at 18.2 ticks a second
    EXPECT_EQ(plotter::pos_y, 40);
    EXPECT_EQ(line.controller().stats().replies_sent, 1u);
}

TEST(SimLine, WithoutABaudRateBytesTakeNoTime) {
    pc::VirtualClock clock;
    host::SimLine line(clock, {});
    for (std::uint8_t b : rails_forward_40) {
        ASSERT_TRUE(line.tx_ready());
        line.tx(b);
    }
    EXPECT_TRUE(line.rx_ready());
    EXPECT_EQ(line.name(), "simulated");
}

}  // namespace
