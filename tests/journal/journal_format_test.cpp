// The journal's bytes: a head that comes back as it was written, records
// that come back only whole, in their place and unspoilt.
#include "journal/journal_format.h"

#include <gtest/gtest.h>

namespace {

using host::JournalMark;

// Holds values that a careless encoding would lose: zero bytes among the keys, a negative start_x,
// the largest signed 16-bit number in start_y, and command ends of both kinds. The board's bytes
// all differ, so two of them swapped would show.
host::JournalHead sample_head() {
    host::JournalHead h;
    h.device = "/dev/ttyUSB0";
    h.board_path = "/home/op/boards/comm2_p.pdf";
    for (std::size_t i = 0; i < h.board.size(); ++i) h.board[i] = static_cast<std::uint8_t>(i * 7);
    h.keys = {0, 80, 0, 80, 13, 0, 72, 13};
    h.command_ends = {{45, host::CommandEndPoint::frame_start}, {300, host::CommandEndPoint::mid_frame}};
    h.frames_before_job = 4;
    h.start_x = -40;
    h.start_y = 32767;
    h.boot = "5c3d1f0e-8a7b-4c2d-9e6f-1a2b3c4d5e6f";
    return h;
}

TEST(JournalFormat, TheHeadComesBackAsWritten) {
    const std::string start = host::encode_journal_start(sample_head());
    EXPECT_EQ(start.substr(0, start.find('\n') + 1), "plotter job journal 2\n");
    // The two bytes added stand for whatever follows the head in the file. They must neither spoil
    // the head nor count in d.length, which tells where the first record begins.
    const host::DecodedStart d = host::decode_journal_start(start + "SA");
    ASSERT_EQ(d.fault, host::DecodedStart::Fault::none);
    EXPECT_EQ(d.head, sample_head());
    EXPECT_EQ(d.length, start.size());
}

TEST(JournalFormat, AHeadThatIsNotWholeOrNotOursIsTold) {
    using Fault = host::DecodedStart::Fault;
    const std::string start = host::encode_journal_start(sample_head());
    EXPECT_EQ(host::decode_journal_start("{COMPONENT SMALL.PCB\n").fault, Fault::not_a_journal);
    EXPECT_EQ(host::decode_journal_start("").fault, Fault::not_a_journal);
    // A version that can be read but is another one is told with its number, whatever comes after
    // it; a version that is no number, as below, counts as damage.
    const host::DecodedStart other = host::decode_journal_start("plotter job journal 7\nanything");
    EXPECT_EQ(other.fault, Fault::other_version);
    EXPECT_EQ(other.version, 7u);
    EXPECT_EQ(host::decode_journal_start("plotter job journal x\n").fault, Fault::damaged);
    // The first line with its newline is 22 bytes long. The cuts leave that line alone, then 8
    // bytes more, then all but the last byte.
    for (std::size_t cut : {std::size_t{22}, std::size_t{30}, start.size() - 1})
        EXPECT_EQ(host::decode_journal_start(start.substr(0, cut)).fault, Fault::damaged) << cut;
    // Any byte of the head changed is seen.
    for (std::size_t at = 23; at < start.size(); at += 5) {
        // Each round spoils a fresh copy by one bit, so a fault found comes from that byte alone.
        // The walk starts behind the version line, where a change can give another fault than
        // damaged, and takes every fifth byte.
        std::string spoilt = start;
        spoilt[at] = static_cast<char>(spoilt[at] ^ 0x10);
        EXPECT_EQ(host::decode_journal_start(spoilt).fault, Fault::damaged) << at;
    }
}

TEST(JournalFormat, RecordsComeBackOnlyWholeAndInTheirPlace) {
    const JournalMark marks[] = {JournalMark::sent, JournalMark::answered, JournalMark::total,
                                 JournalMark::boot, JournalMark::finished};
    std::string bytes;
    // Only the total carries a value; the other marks are written with 0.
    for (std::uint64_t index = 0; index < std::size(marks); ++index)
        bytes += host::encode_record(index, marks[index], marks[index] == JournalMark::total ? 364 : 0);
    EXPECT_EQ(bytes.size(), std::size(marks) * host::journal_record_bytes);
    for (std::uint64_t index = 0; index < std::size(marks); ++index) {
        const auto r = host::decode_record(bytes, index * host::journal_record_bytes, index);
        ASSERT_TRUE(r) << index;
        EXPECT_EQ(r->mark, marks[index]);
    }
    // A record is 9 bytes, so offset 18 is the third one, index 2, which holds the total.
    EXPECT_EQ(host::decode_record(bytes, 18, 2)->value, 364u);
    // Torn, out of place, zeros, or past the end: none of these is a record.
    EXPECT_FALSE(host::decode_record(bytes.substr(0, 17), 9, 1));
    // The record at offset 0 is whole but was written as index 0. Asked for as index 1 it is
    // refused, so a record cannot pass for one at another place.
    EXPECT_FALSE(host::decode_record(bytes, 0, 1));
    EXPECT_FALSE(host::decode_record(std::string(9, '\0'), 0, 0));
    EXPECT_FALSE(host::decode_record(bytes, bytes.size(), 5));
    EXPECT_FALSE(host::decode_record(bytes, bytes.size() + 3, 5));
}

// Every bit flipped and every byte changed, in every record: none passes.
TEST(JournalFormat, AnyOneByteSpoiltInARecordIsSeen) {
    // 70000 does not fit in 16 bits, so an index beyond 65535 is tried as well.
    for (std::uint64_t index : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{70000}}) {
        for (JournalMark mark : {JournalMark::sent, JournalMark::answered, JournalMark::recalled,
                                 JournalMark::total, JournalMark::finished, JournalMark::boot}) {
            const std::string record = host::encode_record(index, mark, 364);
            for (std::size_t at = 0; at < record.size(); ++at)
                for (int change = 1; change < 256; ++change) {
                    // The changes 1 to 255 turn the byte into each of its other values; 0 is left
                    // out because it would leave the record as it was.
                    std::string spoilt = record;
                    spoilt[at] = static_cast<char>(spoilt[at] ^ change);
                    // The offset is 0 for every index, since the record stands alone in its
                    // string; the index is passed apart from it and must match the one encoded.
                    ASSERT_FALSE(host::decode_record(spoilt, 0, index))
                        << "record " << index << " " << static_cast<char>(mark) << " byte " << at << " ^ "
                        << change;
                }
        }
    }
}

}  // namespace
