// Reading a job journal back at start: its head, where the job stood at its
// last whole record, and whether it can resume a job here and now. A torn
// tail (what a power cut leaves after the last whole record) is cut off,
// not refused; a head that is damaged, of another version, another device
// or another board's contents is refused with its reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "journal/journal_format.h"

namespace host {

// Where the job stood when its journal was last written.
struct JournalTally {
    std::uint64_t whole = 0;     // frames of the job that left whole
    bool last_answered = false;  // the last of them was answered
    std::optional<std::uint32_t> total;
    bool finished = false;
    std::uint64_t records = 0;  // whole records
};

struct JournalFile {
    enum class Found { none, refused, readable };
    Found found = Found::none;
    std::string refusal;  // one line naming the file, when refused
    JournalHead head;
    JournalTally tally;
    std::uint64_t whole_bytes = 0;  // to the end of the last whole record
    std::uint64_t torn_bytes = 0;   // after it
};

// Reads the journal at `path`; Found::none when there is no file.
JournalFile read_journal(const std::string& path);

// Why the journal at `path` cannot resume its job on the line `device`
// with the board file at `board_path` as it is now, plotted in the order
// named `order`; empty when it can. A finished job, or none, has nothing
// to resume.
std::string resume_refusal(const JournalFile& journal, const std::string& path, const std::string& device,
                           const std::string& board_path, const std::string& order = "file");

// "frame 57 of 364" (or "frame 57" while the total is not known): the last
// frame of the job that left whole.
std::string frame_reached_text(const JournalTally& tally);

}  // namespace host
