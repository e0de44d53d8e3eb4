/*
 * Turns a journal's head and its records into bytes and back, purely in memory: nothing here opens
 * or syncs a file. Writing appends fields to a string through the put_ helpers. Reading runs a
 * Reader over the same fields in the same order, so encode_head and decode_head must change
 * together, along with the version. The head is vouched for by a piece of its digest and each
 * record by a CRC that covers its number, which the caller has to supply on both sides. Bad input
 * comes back as a fault or an empty optional.
 */
#include "journal/journal_format.h"

#include <cstring>

#include "journal/crc32.h"

namespace host {

namespace {

// A head larger than this is no head of ours: a session's keys are a few
// thousand bytes.
constexpr std::size_t head_most_bytes = std::size_t{16} << 20;
constexpr std::size_t length_bytes = 4;
constexpr std::size_t head_check_bytes = 8;
constexpr std::size_t value_bytes = 4;
constexpr std::size_t crc_bytes = 4;
// The longest version number the first line may carry.
constexpr std::size_t version_most_digits = 9;

// Seven bits go into each byte, lowest first, with the top bit set while more follow: 300 becomes
// AC 02, and 0 is a single zero byte.
void put_varint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

void put_le(std::string& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put_text(std::string& out, std::string_view text) {
    put_varint(out, text.size());
    out += text;
}

// Reads the head's fields in order; once anything is short or out of range
// it stays failed.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    bool at_end() const { return at_ == bytes_.size(); }

    // Ten bytes at most, the last at shift 63. Running out of bytes, or a tenth byte that still
    // says more follow, leaves the reader failed.
    std::uint64_t varint() {
        std::uint64_t value = 0;
        for (unsigned shift = 0; ok_ && shift < 64; shift += 7) {
            if (at_ >= bytes_.size()) break;
            const auto byte = static_cast<std::uint8_t>(bytes_[at_++]);
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) return value;
        }
        ok_ = false;
        return 0;
    }
    std::uint64_t le(std::size_t count) {
        // take() has already moved at_ past the field, so the bytes are picked up from at_ -
        // count.
        if (!take(count)) return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value |= std::uint64_t{static_cast<std::uint8_t>(bytes_[at_ - count + i])} << (8 * i);
        return value;
    }
    std::string_view span(std::uint64_t count) {
        // The count is compared with what is left, not added to at_, since a spoilt length near
        // the top of 64 bits would wrap the sum and pass. The result is a view into the input and
        // lives no longer than it.
        if (!ok_ || count > bytes_.size() - at_) {
            ok_ = false;
            return {};
        }
        at_ += static_cast<std::size_t>(count);
        return bytes_.substr(at_ - count, count);
    }
    std::string text() { return std::string(span(varint())); }

private:
    bool take(std::size_t count) {
        if (!ok_ || count > bytes_.size() - at_) return ok_ = false;
        at_ += count;
        return true;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::string encode_head(const JournalHead& h) {
    std::string out;
    put_text(out, h.device);
    put_text(out, h.board_path);
    // The digest has a fixed size, so it goes in bare, without a length before it.
    out.append(reinterpret_cast<const char*>(h.board.data()), h.board.size());
    put_text(out, std::string_view(reinterpret_cast<const char*>(h.keys.data()), h.keys.size()));
    put_varint(out, h.command_ends.size());
    for (const CommandEnd& end : h.command_ends) {
        put_varint(out, end.bytes_offered);
        out += static_cast<char>(end.at);
    }
    put_varint(out, h.frames_before_job);
    // Through uint16_t, so that a negative place keeps its two's complement bits: -2 is written FE
    // FF and decode_head casts it back.
    put_le(out, static_cast<std::uint16_t>(h.start_x), 2);
    put_le(out, static_cast<std::uint16_t>(h.start_y), 2);
    put_text(out, h.boot);
    put_text(out, h.order);
    return out;
}

bool known_end_point(std::uint64_t at) {
    return at >= static_cast<std::uint64_t>(CommandEndPoint::frame_start) &&
           at <= static_cast<std::uint64_t>(CommandEndPoint::pause);
}

// Fills `h` as it goes, so after false it may be half filled and is not to be used. Bytes left
// over after the last field fail the head too.
bool decode_head(std::string_view bytes, JournalHead& h) {
    Reader r(bytes);
    h.device = r.text();
    h.board_path = r.text();
    const std::string_view digest = r.span(h.board.size());
    // A digest cut short gives an empty view, which must not be copied from.
    if (r.ok()) std::memcpy(h.board.data(), digest.data(), h.board.size());
    const std::string_view keys = r.span(r.varint());
    h.keys.assign(keys.begin(), keys.end());
    const std::uint64_t ends = r.varint();
    // The count comes from the input: testing ok() on each turn ends the loop once the bytes run
    // out, however large the count is.
    for (std::uint64_t i = 0; r.ok() && i < ends; ++i) {
        CommandEnd end;
        end.bytes_offered = r.varint();
        const std::uint64_t at = r.le(1);
        // A read past the end gives 0, which is no end point, so a cut-off entry is refused here
        // as well.
        if (!known_end_point(at)) return false;
        end.at = static_cast<CommandEndPoint>(at);
        h.command_ends.push_back(end);
    }
    h.frames_before_job = r.varint();
    h.start_x = static_cast<std::int16_t>(r.le(2));
    h.start_y = static_cast<std::int16_t>(r.le(2));
    h.boot = r.text();
    h.order = r.text();
    return r.ok() && r.at_end();
}

std::string head_check(std::string_view head) {
    const BoardDigest digest = digest_bytes(head.data(), head.size());
    return std::string(reinterpret_cast<const char*>(digest.data()), head_check_bytes);
}

// Over the record's number too, so that a record copied to the wrong place
// does not pass.
std::uint32_t record_check(std::uint64_t index, std::string_view record) {
    // The number is not stored in the record, only mixed into its CRC ahead of the tag and value.
    std::string numbered;
    put_le(numbered, index, 8);
    return crc32(record, crc32(numbered));
}

bool known_mark(std::uint8_t tag) {
    switch (static_cast<JournalMark>(tag)) {
        case JournalMark::may_go:
        case JournalMark::goes:
        case JournalMark::sent:
        case JournalMark::answered:
        case JournalMark::recalled:
        case JournalMark::total:
        case JournalMark::finished:
        case JournalMark::boot:
            return true;
    }
    return false;
}

}  // namespace

std::string encode_journal_start(const JournalHead& head) {
    const std::string body = encode_head(head);
    std::string out(journal_magic);
    out += std::to_string(journal_version) + "\n";
    put_le(out, body.size(), length_bytes);
    out += body;
    out += head_check(body);
    return out;
}

// One tag byte, four of value and four of CRC make the nine of journal_record_bytes; a change to
// any of them must keep that sum.
std::string encode_record(std::uint64_t index, JournalMark mark, std::uint32_t value) {
    std::string record(1, static_cast<char>(mark));
    put_le(record, value, value_bytes);
    put_le(record, record_check(index, record), crc_bytes);
    return record;
}

DecodedStart decode_journal_start(std::string_view bytes) {
    DecodedStart d;
    using Fault = DecodedStart::Fault;
    if (bytes.substr(0, journal_magic.size()) != journal_magic) {
        d.fault = Fault::not_a_journal;
        return d;
    }
    const std::size_t line_end = bytes.find('\n', journal_magic.size());
    const std::string_view number = bytes.substr(journal_magic.size(), line_end - journal_magic.size());
    // With no line end, substr has merely taken the rest, and this test refuses it. Nine digits at
    // most also keep std::stoul from throwing and the number within 32 bits.
    if (line_end == std::string_view::npos || number.empty() || number.size() > version_most_digits ||
        number.find_first_not_of("0123456789") != std::string_view::npos) {
        d.fault = Fault::damaged;
        return d;
    }
    d.version = static_cast<unsigned>(std::stoul(std::string(number)));
    // Tested before the head is touched, as another version may lay it out differently; d.version
    // is already set, so the caller can name it.
    if (d.version != journal_version) {
        d.fault = Fault::other_version;
        return d;
    }
    Reader r(bytes.substr(line_end + 1));
    const std::uint64_t length = r.le(length_bytes);
    // A length above the limit gives an empty body, which decode_head cannot read, so it ends as
    // damaged.
    const std::string_view body = length <= head_most_bytes ? r.span(length) : std::string_view();
    const std::string_view check = r.span(head_check_bytes);
    if (!r.ok() || check != head_check(body) || !decode_head(body, d.head)) {
        d.fault = Fault::damaged;
        return d;
    }
    // Where record 0 begins: with a one-digit version the first line is 22 bytes, so a head of 100
    // puts it at 22 + 4 + 100 + 8 = 134.
    d.length = line_end + 1 + length_bytes + body.size() + head_check_bytes;
    return d;
}

std::optional<DecodedRecord> decode_record(std::string_view bytes, std::size_t at, std::uint64_t index) {
    // `at` is tested first because the subtraction would wrap if it lay past the end. A last
    // record cut short ends here.
    if (at > bytes.size() || bytes.size() - at < journal_record_bytes) return std::nullopt;
    Reader r(bytes.substr(at, journal_record_bytes));
    const std::string_view record = r.span(1 + value_bytes);
    const auto check = static_cast<std::uint32_t>(r.le(crc_bytes));
    const auto tag = static_cast<std::uint8_t>(record[0]);
    // The tag is tested besides the CRC, so a record whose CRC matches but whose mark is unknown
    // is refused too.
    if (check != record_check(index, record) || !known_mark(tag)) return std::nullopt;
    return DecodedRecord{static_cast<JournalMark>(tag),
                         static_cast<std::uint32_t>(Reader(record.substr(1)).le(value_bytes))};
}

}  // namespace host
