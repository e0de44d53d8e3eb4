// Reading a job journal back at start: its head, where the job stood at its
// last record, and whether it can resume a job here and now. A torn tail
// (part of a last record, which a power cut or a crash of the system can
// leave) is cut off, not refused, in a later boot of the machine; in the
// boot that wrote it, where a killed process's writes are all there, it is
// damage. Damage is refused with the byte where it is, as is a head that
// is damaged, of another version, another device or another board's
// contents; nothing is read past a record that does not check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "journal/journal_format.h"

namespace host {

// Where the job stood when its journal was last written.
struct JournalTally {
    std::uint64_t whole = 0;     // frames of the job that left whole
    bool last_answered = false;  // the last of them was answered
    std::uint64_t may_go = 0;    // the last frame allowed to go (synced before it could)
    std::uint64_t goes = 0;      // the last frame whose bytes were being handed on
    std::uint64_t answered = 0;  // the last frame answered
    std::optional<std::uint32_t> total;
    bool finished = false;
    std::uint64_t records = 0;     // whole records
    std::uint32_t boot_check = 0;  // the CRC-32 of the boot id of the journal's last writer
};

// The one frame whose fate the journal cannot tell, if any: in the boot
// that wrote it (a process's writes all there, the bytes it handed on all
// gone out), a frame whose bytes were being handed on and that had not left
// whole; in a later boot (a power cut, a crash of the system: what was not
// synced may be lost, and bytes handed on may not have left the machine),
// the first frame after the last one answered, when a frame after it was
// allowed to go. The frames before it are done.
std::optional<std::uint64_t> frame_in_doubt(const JournalTally& tally, bool same_boot);
// The frames of the job known to be done.
std::uint64_t frames_done(const JournalTally& tally, bool same_boot);

struct JournalFile {
    enum class Found { none, refused, readable };
    Found found = Found::none;
    std::string refusal;  // one line naming the file, when refused
    JournalHead head;
    JournalTally tally;
    std::uint64_t whole_bytes = 0;  // to the end of the last whole record
    std::uint64_t torn_bytes = 0;   // after it
    bool same_boot = false;         // its last writer ran in this boot of the machine
};

// Reads the journal at `path`; Found::none when there is no file.
JournalFile read_journal(const std::string& path);
// The same of a journal's bytes already read (`path` names it in refusals).
JournalFile read_journal_bytes(std::string_view bytes, const std::string& path);

// Why the journal at `path` cannot resume its job on the line `device`
// with the board file at `board_path` as it is now, plotted in the order
// named `order`; empty when it can. A finished job, or none, has nothing
// to resume.
std::string resume_refusal(const JournalFile& journal, const std::string& path, const std::string& device,
                           const std::string& board_path, const std::string& order = "file");

// "frame 57 of 364" (or "frame 57" while the total is not known): the last
// frame of the job that left whole.
std::string frame_reached_text(const JournalTally& tally);
// The same of the frames known done (those before the frame in doubt).
std::string frame_reached_text(const JournalFile& journal);

}  // namespace host
