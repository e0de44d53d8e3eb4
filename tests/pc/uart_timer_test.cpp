/*
 * Checks the simulated clock, serial port and waiting calls against each other. Port writes reach
 * a fake line whose settings and sent bytes the tests read back, and bytes pushed into that line
 * show up in the port's registers. Time is simulated too: it moves when a test advances the clock
 * or calls idle or delay, so exact microseconds can be expected.
 */
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/ports.h"
#include "pc/timer.h"
#include "test_machine.h"

namespace {

TEST(Ticks, EighteenPointTwoTicksASecond) {
    EXPECT_EQ(pc::ticks_at(0), 0u);
    EXPECT_EQ(pc::ticks_at(1'000'000), 18u);
    EXPECT_EQ(pc::ticks_at(10'000'000), 182u);
    EXPECT_EQ(pc::ticks_at(55'000'000), 1001u);
    for (std::uint64_t t : {1ull, 17ull, 18ull, 182ull, 1000ull, 123457ull, 4'000'000'000ull}) {
        // The start must be the first microsecond of tick t, so one microsecond earlier still
        // reads t - 1. That needs t to be at least 1.
        std::uint64_t us = pc::tick_start_us(t);
        EXPECT_EQ(pc::ticks_at(us), t % (1ull << 32)) << t;
        EXPECT_EQ(pc::ticks_at(us - 1), (t - 1) % (1ull << 32)) << t;
    }
}

TEST(Uart, RegisterWritesBecomeLineSettings) {
    test::TestMachine tm;
    const std::uint16_t base = pc::com2_base;
    // Bit 0x80 turns base + 0 and base + 1 into the divisor: 0x000C is 12, and 115200 / 12 = 9600
    // baud. Writing 0x03 clears that bit and selects 8N1, so the next write to base + 1 no longer
    // touches the divisor.
    pc::outportb(base + 3, 0x80);
    pc::outportb(base + 0, 0x0C);
    pc::outportb(base + 1, 0x00);
    pc::outportb(base + 3, 0x03);
    pc::outportb(base + 1, 0x00);
    pc::outportb(base + 4, 0x00);
    EXPECT_EQ(tm.line.settings.baud, 9600u);
    EXPECT_EQ(tm.line.settings.data_bits, 8);
    EXPECT_EQ(tm.line.settings.parity, 'N');
    EXPECT_EQ(tm.line.settings.stop_bits, 1);
    EXPECT_FALSE(tm.line.settings.dtr);
    EXPECT_FALSE(tm.line.settings.rts);
    pc::outportb(base + 4, 0x03);
    EXPECT_TRUE(tm.line.settings.dtr);
    EXPECT_TRUE(tm.line.settings.rts);
}

TEST(Uart, LineStatusAndDataRegisters) {
    test::TestMachine tm;
    const std::uint16_t lsr = pc::com2_base + 5;
    EXPECT_EQ(pc::inportb(lsr) & 0x21, 0x20);  // empty transmitter, nothing received
    tm.line.push_rx({0x55});
    EXPECT_EQ(pc::inportb(lsr) & 0x01, 0x01);
    // Reading the data register takes the byte, which is why the ready bit is clear on the next
    // line.
    EXPECT_EQ(pc::inportb(pc::com2_base), 0x55);
    EXPECT_EQ(pc::inportb(lsr) & 0x01, 0x00);
    tm.line.tx_busy = true;
    EXPECT_EQ(pc::inportb(lsr) & 0x20, 0x00);
    pc::outportb(pc::com2_base, 0x41);  // written while full: lost
    EXPECT_TRUE(tm.line.sent.empty());
    tm.line.tx_busy = false;
    pc::outportb(pc::com2_base, 0x41);
    ASSERT_EQ(tm.line.sent.size(), 1u);
    EXPECT_EQ(tm.line.sent[0].byte, 0x41);
}

TEST(Uart, PortAccessesAreRecorded) {
    test::TestMachine tm;
    tm.record_ports(true);
    pc::outportb(0x2FB, 0x80);
    pc::inportb(0x2FD);
    pc::inportb(0x3F8);  // nothing there
    ASSERT_EQ(tm.port_log.size(), 3u);
    EXPECT_EQ(tm.port_log[0], (pc::PortAccess{true, 0x2FB, 0x80}));
    EXPECT_EQ(tm.port_log[1].port, 0x2FD);
    EXPECT_EQ(tm.port_log[2], (pc::PortAccess{false, 0x3F8, 0xFF}));
}

TEST(Timer, IdleReturnsAtTheNextTick) {
    test::TestMachine tm;
    for (std::uint32_t expected = 1; expected <= 5; ++expected) {
        pc::idle(pc::WakeOn::serial_input);
        EXPECT_EQ(pc::bios_ticks(), expected);
        EXPECT_EQ(tm.clock.now(), pc::tick_start_us(expected));
    }
}

TEST(Timer, IdleKeepsTicksComingWhenTheCounterWraps) {
    test::TestMachine tm;
    // Starts at the last tick before the 32-bit count wraps. A wait for a count above 0xFFFFFFFF
    // would never end.
    tm.clock.advance_us(pc::tick_start_us((1ull << 32) - 1));
    EXPECT_EQ(pc::bios_ticks(), 0xFFFFFFFFu);
    pc::idle(pc::WakeOn::tick);
    EXPECT_EQ(pc::bios_ticks(), 0u);
    pc::idle(pc::WakeOn::tick);
    EXPECT_EQ(pc::bios_ticks(), 1u);
}

TEST(Timer, IdleWakesWhenTheLineHasSomethingDue) {
    test::TestMachine tm;
    tm.line.push_rx({1}, 3);
    pc::idle(pc::WakeOn::serial_input);
    pc::idle(pc::WakeOn::serial_input);
    pc::idle(pc::WakeOn::serial_input);
    EXPECT_EQ(pc::bios_ticks(), 3u);
    EXPECT_TRUE(tm.line.rx_ready());
    // A byte already waiting does not stop time for a caller that waits for
    // something else.
    tm.line.tx_busy = true;
    // With the transmitter busy there is nothing to wake for, so the wait runs on to tick 4.
    pc::idle(pc::WakeOn::serial_output);
    EXPECT_EQ(pc::bios_ticks(), 4u);
}

TEST(Timer, DelayLastsItsMilliseconds) {
    test::TestMachine tm;
    // 0.5 s at 18.2 ticks a second is 9.1 ticks: the count reads 9, and the clock stops between
    // ticks.
    pc::delay(500);
    EXPECT_EQ(tm.clock.now(), 500'000u);
    EXPECT_EQ(pc::bios_ticks(), 9u);
}

TEST(Timer, IdleHookRunsOnEveryWait) {
    test::TestMachine tm;
    int calls = 0;
    tm.machine.on_idle = [&] { ++calls; };
    pc::idle(pc::WakeOn::tick);
    // 10 ms is shorter than a tick of about 55 ms, yet the hook still runs for it.
    pc::delay(10);
    EXPECT_EQ(calls, 2);
}

}  // namespace
