// A journal read back at start: where its job stood, a torn tail cut off
// rather than refused in a later boot (and refused as damage in its own),
// damage anywhere refused with its byte, and each refusal with its one-line
// reason.
#include "journal/journal_reader.h"

#include <gtest/gtest.h>

#include <optional>

#include "boot_is.h"
#include "journal/journal_writer.h"
#include "temp_dir.h"

namespace {

using host::JournalMark;

// A scratch folder with a board file and a head that describes it, so a fresh journal written from
// it has nothing to be refused for. `dir` stays the first member, since `path` and `board` are
// built from it.
struct Journal {
    test::TempDir dir;
    std::string path = dir.file("dev-ttyS1.journal");
    std::string board = dir.file("board.pdf");
    host::JournalHead head;

    Journal() {
        dir.write("board.pdf", "{COMPONENT SMALL.PCB\n}\n");
        head.device = "/dev/ttyS1";
        head.board_path = board;
        head.boot = host::boot_identity();
        std::string error;
        // The digest is of the board as it lies on disk, so the file has to be written before
        // this. A test that changes the board afterwards makes head and file disagree.
        EXPECT_TRUE(host::digest_file(board, head.board, error));
    }
    // The journal of a job that got as far as `marks` say.
    void write(const std::vector<JournalMark>& marks) {
        // A failed write fails the test through the callback. The writer is gone when `write`
        // returns, and a second call starts the journal afresh instead of adding to it.
        host::JournalWriter w(
            path, false, [](const std::string& m) { FAIL() << m; }, [] { return 0; });
        w.begin(head);
        // Only `total` carries a value, the 364 frames the tests look for again; the other marks
        // pass 0.
        for (JournalMark m : marks) w.mark(m, m == JournalMark::total ? 364 : 0);
    }
    // Reads the journal anew at each call, so it judges the file, the board and the boot as they
    // are at that moment.
    std::string refusal() const {
        return host::resume_refusal(host::read_journal(path), path, "/dev/ttyS1", board);
    }
};

TEST(JournalReader, TellsWhereTheJobStood) {
    Journal j;
    j.write({JournalMark::sent, JournalMark::answered, JournalMark::total, JournalMark::sent});
    host::JournalFile f = host::read_journal(j.path);
    ASSERT_EQ(f.found, host::JournalFile::Found::readable);
    EXPECT_EQ(f.head, j.head);
    // Two `sent` marks make two whole frames, though the second has no answer yet. `total` counts
    // among the four records but not as a frame.
    EXPECT_EQ(f.tally.whole, 2u);
    EXPECT_FALSE(f.tally.last_answered);
    EXPECT_EQ(host::frame_reached_text(f.tally), "frame 2 of 364");
    EXPECT_EQ(f.tally.records, 4u);
    EXPECT_EQ(f.torn_bytes, 0u);
    EXPECT_EQ(j.refusal(), "");
    // A frame a vanished device had cut off goes again: it is not reached.
    j.write({JournalMark::sent, JournalMark::answered, JournalMark::sent, JournalMark::recalled});
    f = host::read_journal(j.path);
    // `recalled` takes back the second `sent`: the count falls from 2 to 1, and the last frame is
    // again the first, which was answered. Without a `total` mark the text has no "of".
    EXPECT_EQ(f.tally.whole, 1u);
    EXPECT_TRUE(f.tally.last_answered);
    EXPECT_EQ(host::frame_reached_text(f.tally), "frame 1");
}

TEST(JournalReader, ATornTailIsCutOffInALaterBootAndDamageInItsOwn) {
    Journal j;
    j.write({JournalMark::sent, JournalMark::answered, JournalMark::total});
    const std::string whole = j.dir.read("dev-ttyS1.journal");
    // Each tail is shorter than a record. The zeros need the counted constructor, as a plain
    // literal would end at the first one.
    for (const std::string& tail : {std::string("T\x01"), std::string(8, '\0'), std::string("S")}) {
        j.dir.write("dev-ttyS1.journal", whole + tail);
        // Still in the boot that wrote the head, so the tail is damage, reported at the byte where
        // it starts, just past the last whole record.
        EXPECT_EQ(j.refusal(), "journal " + j.path + " is damaged at byte " + std::to_string(whole.size()) +
                                   ": it ends inside a record, which only a crash of the system leaves, and "
                                   "it was written in this boot; it is left as it is");
        // Lasts until the end of this pass, so the next tail is again first read in the journal's
        // own boot.
        test::BootIs later("a later boot");
        const host::JournalFile f = host::read_journal(j.path);
        EXPECT_EQ(f.tally.whole, 1u);
        EXPECT_TRUE(f.tally.last_answered);
        EXPECT_EQ(f.tally.total, 364u);
        // The whole records end where the tail begins; this is the length a resumed writer goes on
        // from.
        EXPECT_EQ(f.whole_bytes, whole.size());
        EXPECT_EQ(f.torn_bytes, tail.size());
        EXPECT_EQ(j.refusal(), "");
        EXPECT_EQ(j.dir.read("dev-ttyS1.journal"), whole + tail) << "left as it was";
    }
}

// A byte spoilt anywhere among the records, a record's worth of zeros in
// the middle, or a journal cut short in the middle of a record that is
// followed by others: refused at its byte, in this boot or any other, and
// nothing of the journal is cut away.
TEST(JournalReader, DamageAnywhereIsRefusedAtItsByte) {
    Journal j;
    j.write({JournalMark::sent, JournalMark::answered, JournalMark::total, JournalMark::sent,
             JournalMark::answered});
    const std::string good = j.dir.read("dev-ttyS1.journal");
    // Five marks made five records at the end of the file, so counting back from the end finds
    // where the head stops, however long its paths are.
    const std::size_t records = good.size() - 5 * host::journal_record_bytes;
    const std::size_t second = records + host::journal_record_bytes;
    auto flipped = [&](std::size_t at, int bit) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
        return bytes;
    };
    // `at` is the start of the spoilt record, not the spoilt byte: a flip at `second + 4` is
    // reported at `second`. The last case drops four bytes there, which shifts all later records
    // and leaves the file ending inside one, yet it must be reported at `second` and not pass for
    // a torn tail.
    const struct {
        std::string bytes;
        std::size_t at;
    } cases[] = {
        {flipped(records, 0), records},
        {flipped(second + 4, 7), second},
        {flipped(good.size() - 1, 3), good.size() - host::journal_record_bytes},
        {good.substr(0, second) + std::string(9, '\0') + good.substr(second + 9), second},
        {good.substr(0, second) + good.substr(second + 4), second},
    };
    for (bool later_boot : {false, true}) {
        // Optional, so that the first pass keeps the real boot and the second holds the other one
        // through all its cases.
        std::optional<test::BootIs> boot;
        if (later_boot) boot.emplace("a later boot");
        for (const auto& c : cases) {
            j.dir.write("dev-ttyS1.journal", c.bytes);
            const host::JournalFile f = host::read_journal(j.path);
            EXPECT_EQ(f.found, host::JournalFile::Found::refused) << c.at;
            // The space after the number keeps byte 12 from matching a message about byte 123.
            EXPECT_NE(
                f.refusal.find("journal " + j.path + " is damaged at byte " + std::to_string(c.at) + " "),
                std::string::npos)
                << f.refusal;
            EXPECT_EQ(j.dir.read("dev-ttyS1.journal"), c.bytes) << "left as it was";
        }
    }
}

TEST(JournalReader, NothingToResumeWithoutAJournalOrAfterTheJobsEnd) {
    Journal j;
    // The fixture writes only the board, so there is no journal until `write` is called.
    EXPECT_EQ(host::read_journal(j.path).found, host::JournalFile::Found::none);
    EXPECT_EQ(j.refusal(), "nothing to resume: there is no journal " + j.path);
    j.write({JournalMark::sent, JournalMark::answered, JournalMark::finished});
    EXPECT_EQ(j.refusal(), "nothing to resume: the job of journal " + j.path + " has finished");
}

TEST(JournalReader, RefusesWithItsReason) {
    Journal j;
    j.write({JournalMark::sent});
    const std::string good = j.dir.read("dev-ttyS1.journal");
    const std::string p = j.path;

    // Both board texts have the same length, so only their contents can tell them apart.
    j.dir.write("board.pdf", "{COMPONENT OTHER.PCB\n}\n");
    // The message goes on with details in brackets, which are cut off before comparing.
    EXPECT_EQ(j.refusal().substr(0, j.refusal().find(" (")),
              "the board file " + j.board + " is not the board of journal " + p + ": its contents differ");
    // The same contents written again are accepted: what counts is the digest, not when the file
    // was written.
    j.dir.write("board.pdf", "{COMPONENT SMALL.PCB\n}\n");
    EXPECT_EQ(j.refusal(), "");
    EXPECT_EQ(host::resume_refusal(host::read_journal(p), p, "/dev/ttyUSB0", j.board),
              "journal " + p + " is of a job on /dev/ttyS1, not on /dev/ttyUSB0");
    // The same device by another name is no other device.
    EXPECT_EQ(host::resume_refusal(host::read_journal(p), p, "/dev/../dev/ttyS1", j.board), "");
    // Another plot order plots other frames: its journal cannot bring the job back.
    EXPECT_EQ(host::resume_refusal(host::read_journal(p), p, "/dev/ttyS1", j.board, "short"),
              "journal " + p + " is of a job plotted in the order 'file', not in 'short' (see --order)");
    j.head.order = "short";
    j.write({JournalMark::sent});
    EXPECT_EQ(host::read_journal(p).head.order, "short");
    EXPECT_EQ(host::resume_refusal(host::read_journal(p), p, "/dev/ttyS1", j.board, "short"), "");
    // `refusal` names no order and so asks for the default 'file', which no longer fits a journal
    // plotted in 'short'.
    EXPECT_NE(j.refusal(), "");
    j.dir.write("dev-ttyS1.journal", good);

    // The first line takes 22 bytes with its newline, so `substr(22)` swaps it for one of another
    // version. Cutting at 30 leaves 8 bytes of the head after that line, and byte 24 spoils the
    // third of them.
    const struct {
        std::string bytes;
        std::string refusal;
    } cases[] = {
        {"plotter job journal 1\n" + good.substr(22),
         "journal " + p + " is of version 1; this program reads version 2"},
        {good.substr(0, 30), "the head of journal " + p + " is damaged: it cannot say what the job was"},
        {good.substr(0, 24) + "\x7f" + good.substr(25),
         "the head of journal " + p + " is damaged: it cannot say what the job was"},
        {"{COMPONENT\n", p + " is not a job journal: its first line is not \"plotter job journal 2\""},
    };
    for (const auto& c : cases) {
        j.dir.write("dev-ttyS1.journal", c.bytes);
        const host::JournalFile f = host::read_journal(p);
        EXPECT_EQ(f.found, host::JournalFile::Found::refused);
        EXPECT_EQ(j.refusal(), c.refusal);
        EXPECT_EQ(j.dir.read("dev-ttyS1.journal"), c.bytes) << "left as it was";
    }
}

}  // namespace
