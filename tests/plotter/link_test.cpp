// The UART driver, the frames on the wire, the counters and the waits.
#include "plotter/link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "link_fixture.h"
#include "pc/link_observer.h"
#include "pc/ports.h"

namespace plotter_test {
namespace {

using namespace plotter;
using Bytes = std::vector<std::uint8_t>;

// What the link tells whoever watches the line.
struct RecordingObserver : pc::LinkObserver {
    // The tick at which the link gave the byte up, not the one at which it began to wait, and the
    // byte itself.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> dropped;
    std::vector<std::uint32_t> timeouts;
    // A wait leaves two entries, true at its start and false at its end, whether an answer or the
    // time-out ended it.
    std::vector<std::pair<std::uint32_t, bool>> waits;

    void byte_dropped(std::uint32_t tick, std::uint8_t byte) override { dropped.emplace_back(tick, byte); }
    void reply_timed_out(std::uint32_t tick) override { timeouts.push_back(tick); }
    void reply_wait(std::uint32_t tick, bool waiting) override { waits.emplace_back(tick, waiting); }
};

class WatchedLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Set only after the base has opened the UART, so the lists hold just what the test body
        // causes.
        m.machine.observer = &observer;
    }
    RecordingObserver observer;
};

// --- frames on the wire ---------------------------------------------------

struct FrameCase {
    // Becomes the end of the generated test's name, so it must be unique in its table and hold
    // only letters and digits.
    const char* name;
    // A plain function pointer: a lambda converts to it only while it captures nothing.
    void (*send)();
    Bytes bytes;
};

class FrameBytes : public LinkTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameBytes, GoOutByteForByte) {
    GetParam().send();
    // Compares all the line has received since the machine was made, so opening the UART must send
    // nothing and one command must send exactly one frame.
    EXPECT_EQ(m.line.sent_bytes(), GetParam().bytes);
}

// The count goes out in two's complement with its low byte before the speed and its high byte
// after it; the last two bytes are the sum of the first thirteen, high byte first. For
// CarriageRight300 the count is 0x012C, sent as 0x2C and 0x01, and 0x41 + 0x5A + 0x34 + 0x2C +
// 0x50 + 0x01 = 0x014C. A count of -5 is 0xFFFB, sent as 0xFB and 0xFF.
const FrameCase frame_cases[] = {
    {"RailsForward40",
     [] { rails_forward(40, speed); },
     {0x41, 0x5A, 0x31, 0x28, 0x50, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x44}},
    {"RailsForward0",
     [] { rails_forward(0, speed); },
     {0x41, 0x5A, 0x31, 0x00, 0x50, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x1C}},
    {"CarriageRight300",
     [] { carriage_right(300, speed); },
     {0x41, 0x5A, 0x34, 0x2C, 0x50, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x4C}},
    {"CarriageLeft40",
     [] { carriage_left(40, speed); },
     {0x41, 0x5A, 0x33, 0x28, 0x50, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x46}},
    {"CarriageUp10",
     [] { carriage_up(10, speed); },
     {0x41, 0x5A, 0x36, 0x0A, 0x50, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x2B}},
    {"CarriageDown1",
     [] { carriage_down(1, speed); },
     {0x41, 0x5A, 0x35, 0x01, 0x50, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x21}},
    {"RailsBackMinus5",
     [] { rails_back(-5, speed); },
     {0x41, 0x5A, 0x32, 0xFB, 0x50, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x17}},
    {"CarriageFree",
     [] { carriage_free(); },
     {0x41, 0x5A, 0x37, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xD2}},
    {"StopMotion",
     [] { stop_motion(); },
     {0x41, 0x5A, 0x30, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xCB}},
    {"ExitFrame",
     [] { send_frame(exit_frame); },
     {0x41, 0x5A, 0x30, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xCB}},
    {"StartFrame",
     [] { send_frame(start_frame); },
     {0x41, 0x5A, 0x30, 0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xCC}},
};

INSTANTIATE_TEST_SUITE_P(Link, FrameBytes, ::testing::ValuesIn(frame_cases),
                         [](const auto& info) { return info.param.name; });

// --- the counters ---------------------------------------------------------

struct CounterCase {
    const char* name;
    void (*command)(std::int16_t, std::uint8_t);
    std::int16_t count;
    Point start;
    Point after;
};

// The counters wrap as 16-bit numbers: 32767 + 1 comes out as -32768. Going back by -32768 from 0
// would give 32768, which wraps to -32768 as well, so the sign of that count has no effect. The
// moves up and down take a count but leave both counters alone.
const CounterCase counter_cases[] = {
    {"ForwardAddsToY", rails_forward, 40, {0, 0}, {0, 40}},
    {"CountZeroChangesNothing", rails_forward, 0, {7, 9}, {7, 9}},
    {"RightAddsToX", carriage_right, 300, {0, 0}, {300, 0}},
    {"LeftSubtractsFromX", carriage_left, 40, {0, 0}, {-40, 0}},
    {"BackByMinus5RaisesY", rails_back, -5, {0, 0}, {0, 5}},
    {"RightWrapsAtTop", carriage_right, 1, {32767, 0}, {-32768, 0}},
    {"LeftWrapsAtBottom", carriage_left, 1, {-32768, 0}, {32767, 0}},
    {"BackWrapsAtBottom", rails_back, 1, {0, -32768}, {0, 32767}},
    {"BackByMostNegativeCount", rails_back, -32768, {0, 0}, {0, -32768}},
    {"UpLeavesCounters", carriage_up, 10, {3, 4}, {3, 4}},
    {"DownLeavesCounters", carriage_down, 1, {3, 4}, {3, 4}},
};

class Counters : public LinkTest, public ::testing::WithParamInterface<CounterCase> {};

// Answered or not, the counter changes by the commanded count; an unanswered
// command takes the full reply time-out.
TEST_P(Counters, ChangeByTheCommandedCountAnsweredOrNot) {
    const CounterCase& c = GetParam();
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "no answer");
        // Set again in each round, since the round before has already moved the counters.
        start_at(static_cast<std::int16_t>(c.start.x), static_cast<std::int16_t>(c.start.y));
        m.line.answer_motion = answered;
        // The clock runs on from one round to the next, so the wait is measured as a difference.
        const std::uint32_t before = m.ticks();
        c.command(c.count, speed);
        EXPECT_EQ((Point{pos_x, pos_y}), c.after);
        EXPECT_EQ(m.ticks() - before, answered ? 0u : get_timeout);
    }
}

INSTANTIATE_TEST_SUITE_P(Link, Counters, ::testing::ValuesIn(counter_cases),
                         [](const auto& info) { return info.param.name; });

// --- register accesses ----------------------------------------------------

TEST_F(LinkTest, OpenSetsUpNineSixHundredEightNOneAndClearsTheReceiver) {
    // A byte left waiting makes the clearing of the receiver visible as the last access in the
    // log.
    m.line.push_rx({0x55});
    m.record_ports(true);
    uart_open();
    // The first write sets the divisor latch bit, so the next two load the divisor: 0x000C is 12,
    // and 115200 / 12 = 9600 baud. Writing 0x03 clears that bit and selects 8 data bits, no parity
    // and one stop bit. Only then does 0x2F9 reach the interrupt enable register, so this order
    // matters.
    const std::vector<pc::PortAccess> expected = {
        {true, 0x2FB, 0x80}, {true, 0x2F8, 0x0C}, {true, 0x2F9, 0x00},  {true, 0x2FB, 0x03},
        {true, 0x2F9, 0x00}, {true, 0x2FC, 0x00}, {false, 0x2F8, 0x55},
    };
    EXPECT_EQ(m.port_log, expected);
    const pc::LineSettings settings{.baud = 9600, .data_bits = 8, .parity = 'N', .stop_bits = 1};
    EXPECT_EQ(m.line.settings, settings);

    // The leftover byte is gone: it does not end the first reply wait.
    m.line.answer_motion = false;
    rails_forward(1, speed);
    EXPECT_EQ(m.ticks(), get_timeout);
}

TEST_F(LinkTest, CloseWritesIerThenMcr) {
    // Recording starts after SetUp has opened the port, so the log holds the accesses of the close
    // alone.
    m.record_ports(true);
    uart_close();
    const std::vector<pc::PortAccess> expected = {{true, 0x2F9, 0x00}, {true, 0x2FC, 0x00}};
    EXPECT_EQ(m.port_log, expected);
}

TEST_F(LinkTest, ReadyTransmitterTakesTheByteAfterOneStatusRead) {
    m.record_ports(true);
    uart_put(0x41);
    // The lines below index the log, so a wrong size has to end the test here.
    ASSERT_EQ(m.port_log.size(), 2u);
    EXPECT_FALSE(m.port_log[0].write);
    EXPECT_EQ(m.port_log[0].port, 0x2FD);
    EXPECT_EQ(m.port_log[1], (pc::PortAccess{true, 0x2F8, 0x41}));
    EXPECT_EQ(m.ticks(), 0u);
}

// --- reply waits ----------------------------------------------------------

struct ReplyCase {
    const char* name;
    bool answer;
    std::uint32_t answer_after;  // ticks
    std::uint32_t ticks_taken;
    bool timed_out;
};

// The time-out is 1000 ticks: an answer due at 999 ends the wait at 999, while one due at 1200
// leaves it to end at 1000.
const ReplyCase reply_cases[] = {
    {"AnsweredAtOnce", true, 0, 0, false},         {"AnsweredAfterFiveTicks", true, 5, 5, false},
    {"AnsweredJustInTime", true, 999, 999, false}, {"AnsweredTooLate", true, 1200, 1000, true},
    {"NeverAnswered", false, 0, 1000, true},
};

class ReplyWait : public WatchedLinkTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyWait, EndsWithTheAnswerOrAfterTheTimeOut) {
    const ReplyCase& c = GetParam();
    m.line.answer_motion = c.answer;
    m.line.answer_delay_ticks = c.answer_after;
    rails_forward(40, speed);
    EXPECT_EQ(m.ticks(), c.ticks_taken);
    EXPECT_EQ(pos_y, 40);
    // A ready transmitter takes the whole frame without a tick passing, so the wait begins at tick
    // 0.
    const std::vector<std::pair<std::uint32_t, bool>> waits = {{0, true}, {c.ticks_taken, false}};
    EXPECT_EQ(observer.waits, waits);
    EXPECT_EQ(observer.timeouts,
              c.timed_out ? std::vector<std::uint32_t>{1000} : std::vector<std::uint32_t>{});
}

INSTANTIATE_TEST_SUITE_P(Link, ReplyWait, ::testing::ValuesIn(reply_cases),
                         [](const auto& info) { return info.param.name; });

// An answer that comes after its command gave up stays in the receiver and
// ends the next command's wait as soon as it arrives.
TEST_F(LinkTest, LateAnswerEndsTheNextWaitWhenItArrives) {
    m.line.answer_delay_ticks = 1200;
    rails_forward(40, speed);
    EXPECT_EQ(m.ticks(), 1000u);
    // This frame goes out at tick 1000 and its own answer is due at 2200, so an end at 1200 can
    // only come from the first answer.
    carriage_right(40, speed);
    EXPECT_EQ(m.ticks(), 1200u);
}

// Only motion frames are followed by a wait: a byte the controller sent at
// another time stays and ends the next motion command's wait at once.
TEST_F(LinkTest, ByteArrivedBetweenCommandsEndsTheNextWaitAtOnce) {
    const struct {
        const char* name;
        void (*send)();
    } non_motion[] = {
        {"nothing", [] {}},
        {"free", carriage_free},
        {"stop", stop_motion},
        {"start frame", [] { send_frame(start_frame); }},
        {"exit frame", [] { send_frame(exit_frame); }},
    };
    // With no answers from the line, the pushed byte is the only thing that can end a wait early.
    m.line.answer_motion = false;
    for (const auto& c : non_motion) {
        SCOPED_TRACE(c.name);
        m.line.push_rx({0x55});
        c.send();
        // Read after the send, because carriage_free lets half a second pass by itself.
        std::uint32_t before = m.ticks();
        rails_forward(1, speed);
        EXPECT_EQ(m.ticks() - before, 0u);
        before = m.ticks();
        rails_forward(1, speed);  // the byte was taken: this one waits in full
        EXPECT_EQ(m.ticks() - before, get_timeout);
    }
}

TEST_F(LinkTest, CarriageFreePausesHalfASecondWithoutAReplyWait) {
    carriage_free();
    // Sending takes no time here, so the clock shows the pause alone; a reply wait that ran out
    // would add to it.
    EXPECT_EQ(m.clock.now_us(), 500'000u);
    EXPECT_EQ(sent_moves(m.line), Moves{"free"});
}

// --- a transmitter that never reports empty ---------------------------------

TEST_F(WatchedLinkTest, BusyTransmitterDropsTheByteAfterTenTicks) {
    m.line.tx_busy = true;
    uart_put(0x41);
    EXPECT_EQ(m.ticks(), put_timeout);
    EXPECT_TRUE(m.line.sent.empty());
    EXPECT_EQ(observer.dropped, (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{10, 0x41}}));
}

TEST_F(WatchedLinkTest, BusyTransmitterDropsEveryByteOfAFrame) {
    m.line.tx_busy = true;
    stop_motion();
    // Each of the 15 bytes waits its full 10 ticks: the link does not give up on the frame after
    // the first drop.
    EXPECT_EQ(m.ticks(), 150u);
    EXPECT_TRUE(m.line.sent.empty());
    const Bytes frame = {0x41, 0x5A, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xCB};
    ASSERT_EQ(observer.dropped.size(), frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // Byte 0 is dropped at tick 10 and byte 14 at tick 150, in the order of the frame.
        EXPECT_EQ(observer.dropped[i].first, 10 * (i + 1));
        EXPECT_EQ(observer.dropped[i].second, frame[i]);
    }
}

// Nothing reached the controller, so no answer comes; the counter moves all
// the same, as the program keeps no other record of the pen.
TEST_F(WatchedLinkTest, BusyTransmitterMotionStillWaitsAndCounts) {
    m.line.tx_busy = true;
    rails_forward(40, speed);
    // 15 dropped bytes take 150 ticks and the reply wait another 1000, which puts the time-out at
    // tick 1150.
    EXPECT_EQ(m.ticks(), 150u + get_timeout);
    EXPECT_EQ(pos_y, 40);
    EXPECT_EQ(observer.timeouts, std::vector<std::uint32_t>{1150});
}

}  // namespace
}  // namespace plotter_test
