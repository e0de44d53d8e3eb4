// The journal as a job's frames go out on a line that paces its bytes: a
// frame is recorded as sent once the line has handed its last byte on, not
// when the program has offered it, so that a process killed in between
// leaves a journal that sends the frame again; and a frame a vanished
// device took with it, sent again by the host, is counted once.
#include "journal/job_journal.h"

#include <gtest/gtest.h>

#include <string>

#include "journal/journal_reader.h"
#include "journal/journal_writer.h"
#include "plotter/link.h"
#include "temp_dir.h"

namespace {

// A line that holds what it is given until the test hands it on, as the
// serial device holds bytes until their time on the wire.
class PacedLine : public host::HostLine {
public:
    bool rx_ready() override { return false; }
    std::uint8_t rx() override { return 0; }
    bool tx_ready() override { return true; }
    void tx(std::uint8_t) override { ++held; }
    std::string name() const override { return "paced"; }
    void close() override {}
    std::size_t bytes_held() const override { return held; }

    void hand_on(std::size_t count) {
        held -= count;
        on_handed_on(count);
    }
    // The device goes with what it held.
    void lose_held() {
        held = 0;
        on_held_lost();
    }
    std::size_t held = 0;
};

class JournalOnAPacedLine : public ::testing::Test {
protected:
    JournalOnAPacedLine() {
        journal.hear_line(line);
        journal.job(0, true);
    }

    // The program's frame offered whole once it may go: the line takes each
    // byte, then the journal hears of it.
    void offer(const plotter::EncodedFrame& frame) {
        journal.frame_goes();
        for (std::uint8_t byte : frame) {
            line.tx(byte);
            journal.byte_sent(0, byte);
        }
    }
    void answer() {
        journal.reply_wait(0, true);
        journal.byte_received(0, 0x06);
        journal.reply_wait(0, false);
    }
    // The host gives the line the frame again, whole.
    void send_again(const plotter::EncodedFrame& frame) {
        journal.frame_goes_again();
        line.held += frame.size();
    }
    host::JournalTally tally() const { return host::read_journal(path).tally; }

    test::TempDir dir;
    std::string path = dir.file("job.journal");
    host::JournalWriter writer{path, false, [](const std::string& m) { ADD_FAILURE() << m; },
                               [] { return 0; }};
    host::JobJournal journal{&writer, nullptr, [](host::JournalHead& head) {
                                 head.device = "paced";
                                 return true;
                             }};
    PacedLine line;
    const plotter::EncodedFrame motion =
        plotter::encode_frame(plotter::motion_frame(plotter::right_command, 40, plotter::speed));
    const plotter::EncodedFrame free_frame = plotter::encode_frame(plotter::free_frame);
};

TEST_F(JournalOnAPacedLine, AFrameIsSentOnceItsLastByteIsHandedOn) {
    offer(motion);
    line.hand_on(11);
    EXPECT_EQ(tally().whole, 0u) << "4 bytes of it are still held";
    line.hand_on(4);
    EXPECT_EQ(tally().whole, 1u);
    answer();
    EXPECT_TRUE(tally().last_answered);
    // Two frames taken before the line has handed on either: each is sent
    // as its own last byte goes.
    offer(free_frame);
    offer(motion);
    line.hand_on(15);
    EXPECT_EQ(tally().whole, 2u);
    line.hand_on(15);
    EXPECT_EQ(tally().whole, 3u);
}

// The device goes before the frame has left (its last bytes held, or handed
// on into a queue the device took with it); the host sends it again whole
// once the device is back. After a free frame, which is never answered.
TEST_F(JournalOnAPacedLine, AFrameSentAgainAfterTheDeviceWentCountsOnce) {
    for (const bool handed_on_before : {false, true}) {
        SCOPED_TRACE(handed_on_before ? "handed on into the device's queue" : "still held");
        const std::uint64_t before = tally().whole;
        offer(free_frame);
        line.hand_on(15);
        offer(motion);
        if (handed_on_before) line.hand_on(15);
        line.lose_held();
        send_again(motion);
        EXPECT_EQ(tally().whole, before + 1) << "the free frame only, until the motion has left";
        line.hand_on(15);
        answer();
        EXPECT_EQ(tally().whole, before + 2);
        EXPECT_TRUE(tally().last_answered);
    }
}

// The device goes with a frame's last bytes held; before the frame goes
// again, the line hands on bytes of the host's own (its pen-up once the
// device is back): they are not that frame's, which has not left.
TEST_F(JournalOnAPacedLine, BytesLostWithTheDeviceNeverCountAsLeft) {
    offer(motion);
    line.hand_on(11);
    line.lose_held();
    line.held += 15;
    line.hand_on(15);
    EXPECT_EQ(tally().whole, 0u);
    const host::JournalFile j = host::read_journal(path);
    EXPECT_EQ(host::frame_in_doubt(j.tally, j.same_boot), 1u) << "part of it went";
}

}  // namespace
