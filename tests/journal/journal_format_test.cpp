// The journal's bytes: a head that comes back as it was written, records
// that come back only whole, in their place and unspoilt.
#include "journal/journal_format.h"

#include <gtest/gtest.h>

namespace {

using host::JournalMark;

// Fills the head with values an encoder could easily lose: zero bytes among the keys, both kinds
// of command end, a negative start_x and a start_y at the top of the signed 16-bit range.
host::JournalHead sample_head() {
    host::JournalHead h;
    h.device = "/dev/ttyUSB0";
    h.board_path = "/home/op/boards/comm2_p.pdf";
    // Neighbouring bytes differ (0, 7, 14, ...), so a digest stored shifted or in another order
    // would not compare equal.
    for (std::size_t i = 0; i < h.board.size(); ++i) h.board[i] = static_cast<std::uint8_t>(i * 7);
    h.keys = {0, 80, 0, 80, 13, 0, 72, 13};
    h.command_ends = {{45, host::CommandEndPoint::frame_start}, {300, host::CommandEndPoint::mid_frame}};
    h.frames_before_job = 4;
    h.start_x = -40;
    h.start_y = 32767;
    return h;
}

TEST(JournalFormat, TheHeadComesBackAsWritten) {
    const std::string start = host::encode_journal_start(sample_head());
    EXPECT_EQ(start.substr(0, start.find('\n') + 1), "plotter job journal 1\n");
    // The two bytes after the head stand for records. Decoding must stop at the head's own end, so
    // length has to be start.size(), not two more.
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
    // A version number that can be read is reported even though no valid head follows it; with "x"
    // in its place the head counts as damaged.
    const host::DecodedStart other = host::decode_journal_start("plotter job journal 7\nanything");
    EXPECT_EQ(other.fault, Fault::other_version);
    EXPECT_EQ(other.version, 7u);
    EXPECT_EQ(host::decode_journal_start("plotter job journal x\n").fault, Fault::damaged);
    // The first line is 22 bytes long, so these cuts leave that line alone, a part of the head's
    // body, and all but the last byte.
    for (std::size_t cut : {std::size_t{22}, std::size_t{30}, start.size() - 1})
        EXPECT_EQ(host::decode_journal_start(start.substr(0, cut)).fault, Fault::damaged) << cut;
    // Any byte of the head changed is seen.
    for (std::size_t at = 23; at < start.size(); at += 5) {
        std::string spoilt = start;
        spoilt[at] = static_cast<char>(spoilt[at] ^ 0x10);
        EXPECT_EQ(host::decode_journal_start(spoilt).fault, Fault::damaged) << at;
    }
}

TEST(JournalFormat, RecordsComeBackOnlyWholeAndInTheirPlace) {
    std::string bytes;
    bytes += host::encode_record(0, JournalMark::sent);
    bytes += host::encode_record(1, JournalMark::answered);
    bytes += host::encode_record(2, JournalMark::total, 364);
    bytes += host::encode_record(3, JournalMark::finished);
    // A total takes 6 bytes because it carries its value; the others take 2. The records therefore
    // start at 0, 2, 4 and 10.
    EXPECT_EQ(bytes.size(), 2 + 2 + 6 + 2u);
    std::size_t at = 0;
    const JournalMark marks[] = {JournalMark::sent, JournalMark::answered, JournalMark::total,
                                 JournalMark::finished};
    for (std::uint64_t index = 0; index < 4; ++index) {
        // A record is decoded by byte offset and running index together. Both must move on in
        // step, the offset by the length just returned.
        const auto r = host::decode_record(bytes, at, index);
        ASSERT_TRUE(r) << index;
        EXPECT_EQ(r->mark, marks[index]);
        at += r->length;
    }
    EXPECT_EQ(host::decode_record(bytes, 4, 2)->value, 364u);
    EXPECT_EQ(at, bytes.size());
    // Torn, out of place, zeros, or spoilt: none of these is a record.
    EXPECT_FALSE(host::decode_record(bytes.substr(0, 7), 4, 2));
    // The bytes at 0 are a whole record, but they were encoded as index 0, so asking for index 1
    // there fails.
    EXPECT_FALSE(host::decode_record(bytes, 0, 1));
    EXPECT_FALSE(host::decode_record(std::string(8, '\0'), 0, 0));
    std::string spoilt = bytes;
    // Byte 5 is the second byte of the total that starts at 4; one flipped bit is enough to have
    // it refused.
    spoilt[5] = static_cast<char>(spoilt[5] ^ 1);
    EXPECT_FALSE(host::decode_record(spoilt, 4, 2));
    EXPECT_FALSE(host::decode_record(bytes, bytes.size(), 4));
}

}  // namespace
