/*
 * Reads a job journal into a tally of where the job stood, and decides from it whether and where
 * the job can go on. The bytes pass through a size and type check, then the head, then one record
 * after another, each moving the tally a step. Whether the last writer ran in this boot is settled
 * after the records, since a record can change the boot they are checked against. That answer then
 * decides how a torn end is taken and which frame is in doubt. A resume is refused with one line
 * of text, and an empty string means it may go on.
 */
#include "journal/journal_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "journal/boot_identity.h"
#include "journal/crc32.h"
#include "journal/journal_path.h"
#include "journal/read_file.h"

namespace host {

namespace {

// Far more than the records of the largest board (a few bytes a frame).
constexpr std::uint64_t journal_most_bytes = std::uint64_t{256} << 20;

JournalFile refused(std::string reason) {
    JournalFile j;
    j.found = JournalFile::Found::refused;
    j.refusal = std::move(reason);
    return j;
}

// The whole file, or the reason it cannot be had; `missing` when there is none.
bool read_whole(const std::string& path, std::string& bytes, std::string& error, bool& missing) {
    missing = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Only ENOENT counts as no journal. Another error, such as a folder that may not be
        // searched, becomes a refusal, so that a journal which may exist is not taken for none.
        missing = errno == ENOENT;
        error = std::strerror(errno);
        return false;
    }
    // Nothing but a plain file is opened: a device or a FIFO given by
    // mistake is neither read nor touched.
    if (!S_ISREG(st.st_mode)) {
        error = "not a plain file";
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > journal_most_bytes) {
        error = "far too large for a journal";
        return false;
    }
    // The size is checked again as the pieces arrive, because the file can grow after the stat
    // above.
    const auto take = [&](const char* chunk, std::size_t n) {
        bytes.append(chunk, n);
        if (bytes.size() <= journal_most_bytes) return true;
        error = "far too large for a journal";
        return false;
    };
    return read_file(path, take, error);
}

void count(JournalTally& t, const DecodedRecord& r) {
    switch (r.mark) {
        case JournalMark::may_go:
            // The tally takes no frame number from the record: the frame meant is the one after
            // those that left whole. With 56 whole, this sets 57.
            t.may_go = t.whole + 1;
            break;
        case JournalMark::goes:
            t.goes = t.whole + 1;
            break;
        case JournalMark::sent:
            ++t.whole;
            t.last_answered = false;
            break;
        case JournalMark::answered:
            t.last_answered = true;
            t.answered = t.whole;
            break;
        case JournalMark::recalled:
            // The count is kept from going below zero, which would wrap it round. With 57 whole, a
            // recall leaves 56 whole and sets goes to 57, so frame 57 is in doubt again until it
            // is sent.
            if (t.whole > 0) --t.whole;
            // The frame before it was answered or timed out: either way it
            // is behind the program. The frame itself goes again now.
            t.last_answered = true;
            t.goes = t.whole + 1;
            break;
        case JournalMark::total:
            t.total = r.value;
            break;
        case JournalMark::finished:
            t.finished = true;
            break;
        case JournalMark::boot:
            t.boot_check = r.value;
            break;
    }
}

}  // namespace

JournalFile read_journal(const std::string& path) {
    std::string bytes;
    std::string error;
    bool missing = false;
    if (!read_whole(path, bytes, error, missing)) {
        if (missing) return {};
        return refused("cannot read journal " + path + ": " + error);
    }
    return read_journal_bytes(bytes, path);
}

JournalFile read_journal_bytes(std::string_view bytes, const std::string& path) {
    // What a run that held the journal and never began a job leaves.
    if (bytes.empty()) return {};
    const DecodedStart start = decode_journal_start(bytes);
    using Fault = DecodedStart::Fault;
    switch (start.fault) {
        case Fault::none:
            break;
        case Fault::not_a_journal:
            return refused(path + " is not a job journal: its first line is not \"" +
                           std::string(journal_magic) + std::to_string(journal_version) + "\"");
        case Fault::other_version:
            return refused("journal " + path + " is of version " + std::to_string(start.version) +
                           "; this program reads version " + std::to_string(journal_version));
        case Fault::damaged:
            return refused("the head of journal " + path + " is damaged: it cannot say what the job was");
    }
    JournalFile j;
    j.found = JournalFile::Found::readable;
    j.head = start.head;
    // The head's boot holds until a boot record replaces it, which a resume in another boot
    // writes.
    j.tally.boot_check = crc32(start.head.boot);
    std::size_t at = start.length;
    // Fewer bytes than one record end the loop and are left as the torn end. The index given to
    // the decoder counts from zero, the one in the refusal from one.
    for (; bytes.size() - at >= journal_record_bytes; at += journal_record_bytes) {
        const std::optional<DecodedRecord> record = decode_record(bytes, at, j.tally.records);
        if (!record)
            return refused("journal " + path + " is damaged at byte " + std::to_string(at) + " (record " +
                           std::to_string(j.tally.records + 1) + " does not check); it is left as it is");
        count(j.tally, *record);
        ++j.tally.records;
    }
    const std::string boot = boot_identity();
    // When this boot cannot be identified it counts as another one, so a torn end is accepted and
    // the wider rule for the frame in doubt applies.
    j.same_boot = !boot.empty() && crc32(boot) == j.tally.boot_check;
    j.whole_bytes = at;
    j.torn_bytes = bytes.size() - at;
    if (j.torn_bytes > 0 && j.same_boot)
        return refused(
            "journal " + path + " is damaged at byte " + std::to_string(at) +
            ": it ends inside a record, which only a crash of the system leaves, and it was written "
            "in this boot; it is left as it is");
    return j;
}

std::optional<std::uint64_t> frame_in_doubt(const JournalTally& t, bool same_boot) {
    if (t.finished) return std::nullopt;
    // With 56 whole and goes at 57, frame 57 is in doubt; once its sent record raises whole to 57,
    // none is.
    if (same_boot) return t.goes > t.whole ? std::optional<std::uint64_t>(t.goes) : std::nullopt;
    // With 58 allowed to go, 57 whole and 56 answered, the last is 58, so frame 57 is in doubt and
    // 56 are done. If all three stood at 56, none would be.
    const std::uint64_t last = std::max({t.may_go, t.goes, t.whole});
    return last > t.answered ? std::optional<std::uint64_t>(t.answered + 1) : std::nullopt;
}

std::uint64_t frames_done(const JournalTally& t, bool same_boot) {
    const std::optional<std::uint64_t> doubt = frame_in_doubt(t, same_boot);
    return doubt ? *doubt - 1 : t.whole;
}

std::string resume_refusal(const JournalFile& j, const std::string& path, const std::string& device,
                           const std::string& board_path, const std::string& order) {
    switch (j.found) {
        case JournalFile::Found::none:
            return "nothing to resume: there is no journal " + path;
        case JournalFile::Found::refused:
            return j.refusal;
        case JournalFile::Found::readable:
            break;
    }
    if (j.tally.finished) return "nothing to resume: the job of journal " + path + " has finished";
    // The checks that need only the head come first; the digest, which reads the whole board file,
    // comes last.
    if (!same_device(j.head.device, device))
        return "journal " + path + " is of a job on " + j.head.device + ", not on " + device;
    if (j.head.order != order)
        return "journal " + path + " is of a job plotted in the order '" + j.head.order + "', not in '" +
               order + "' (see --order)";
    BoardDigest now{};
    if (std::string error; !digest_file(board_path, now, error))
        return "cannot read the board file " + board_path + " to resume journal " + path + ": " + error;
    if (now != j.head.board)
        return "the board file " + board_path + " is not the board of journal " + path +
               ": its contents differ (" + digest_text(now) + ", the journal's " + digest_text(j.head.board) +
               ")";
    return {};
}

std::string frame_reached_text(const JournalTally& t) {
    std::string text = "frame " + std::to_string(t.whole);
    if (t.total) text += " of " + std::to_string(*t.total);
    return text;
}

std::string frame_reached_text(const JournalFile& j) {
    // The count is changed in a copy, so the journal's own tally keeps the frames that left whole.
    JournalTally done = j.tally;
    done.whole = frames_done(j.tally, j.same_boot);
    return frame_reached_text(done);
}

}  // namespace host
