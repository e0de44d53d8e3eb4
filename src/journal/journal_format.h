// The job journal's file format. A head, written once when the job starts,
// says what the program's state at the job's start follows from: the
// device, the board's contents, the keys the program had read and where a
// command was ended by the operator, and the boot of the machine that
// wrote it. Records follow, appended as the job's frames go out and are
// answered, each of the same length: a tag, a value and the CRC-32 of the
// record's number, tag and value, so that any one byte spoilt, a record in
// the wrong place or a run of zeros is seen, and a record cut short can
// only be the last.
//
//   "plotter job journal <version>\n"
//   head length (4 bytes, little-endian), head, first 8 bytes of its SHA-256
//   records: tag (1 byte), value (4 bytes), CRC-32 (4 bytes), little-endian
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/board_digest.h"

namespace host {

inline constexpr unsigned journal_version = 2;
inline constexpr std::size_t journal_record_bytes = 9;
// The first line without its version.
inline constexpr std::string_view journal_magic = "plotter job journal ";

// Where a command the operator ended (or whose serial device went away)
// stopped: bringing the program forward ends it at the same point.
enum class CommandEndPoint : std::uint8_t {
    frame_start = 1,  // before the first byte of a frame
    mid_frame = 2,    // part of a frame offered
    reply_wait = 3,   // a motion frame whole, its answer awaited
    pause = 4,        // in a pause of the program's (the settle after free)
};

struct CommandEnd {
    std::uint64_t bytes_offered = 0;  // by the program since its start
    CommandEndPoint at = CommandEndPoint::frame_start;
    bool operator==(const CommandEnd&) const = default;
};

struct JournalHead {
    std::string device;      // the serial line's name, as the run gave it
    std::string board_path;  // the host file the job reads
    BoardDigest board{};
    std::vector<std::uint8_t> keys;  // every key byte the program read before the job
    std::vector<CommandEnd> command_ends;
    // What the program stood at when the job began: checked when it is
    // brought forward again.
    std::uint64_t frames_before_job = 0;
    std::int16_t start_x = 0;
    std::int16_t start_y = 0;
    std::string boot;  // the boot id of the machine that began the journal
    // The board job's plot order by its name: the same board plots other
    // frames in another order.
    std::string order = "file";
    // New fields go after these, with a new version.
    bool operator==(const JournalHead&) const = default;
};

// The records. Each says one thing of the job's frames, counted from its
// first: the next frame may go (synced to the disk before any byte of it
// is handed to the line); its bytes are handed on now; it left whole; the
// last whole one was answered; the last one taken for whole had not left
// after all (a vanished device cut it off) and goes again; the job's
// total; the job is over; the journal goes on in another boot.
enum class JournalMark : std::uint8_t {
    may_go = 'G',
    goes = 'N',
    sent = 'S',
    answered = 'A',
    recalled = 'R',
    total = 'T',  // payload: the total, 4 bytes little-endian
    finished = 'E',
    boot = 'B',  // value: the CRC-32 of the boot id
};

// The whole start of a journal: the first line, the head and its check.
std::string encode_journal_start(const JournalHead& head);
// Record number `index` (counted from 0 after the head) as its bytes.
std::string encode_record(std::uint64_t index, JournalMark mark, std::uint32_t value = 0);

// What the start of a journal says, or why it cannot be read.
struct DecodedStart {
    enum class Fault { none, not_a_journal, other_version, damaged };
    Fault fault = Fault::none;
    unsigned version = 0;  // when the first line could be read
    JournalHead head;
    std::size_t length = 0;  // bytes up to the first record
};
DecodedStart decode_journal_start(std::string_view bytes);

// One record read back: its mark and value; nothing when the
// journal_record_bytes at `at` are not there or not a good record `index`.
struct DecodedRecord {
    JournalMark mark;
    std::uint32_t value = 0;
};
std::optional<DecodedRecord> decode_record(std::string_view bytes, std::size_t at, std::uint64_t index);

}  // namespace host
