#include "dryrun/dry_plan.h"

#include "sim/strokes.h"

namespace host {

namespace {

// Each corner is a tag and its offset from the corner before, both numbers
// as little-endian base-128 varints (the offset zigzagged), so a board's
// short moves take three or four bytes a corner.
constexpr std::uint8_t tag_travel_from = 0;  // starts a run of travel
constexpr std::uint8_t tag_drawn_from = 1;   // starts a run drawn on the paper
constexpr std::uint8_t tag_to = 2;           // the run's next corner
// The longest a corner can take: a tag and two 64-bit varints.
constexpr std::size_t most_corner_bytes = 1 + 2 * 10;

void put_varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// False at the end of the bytes or on a varint longer than 64 bits.
bool get_varint(std::string_view bytes, std::size_t& at, std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<std::uint8_t>(bytes[at++]);
        v |= std::uint64_t{byte & 0x7Fu} << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

}  // namespace

void DryPlanRecorder::frame_offered(const wire::OfferedFrame& frame) {
    if (frame.dropped() > 0 || !wire::has_header(frame.bytes) || !wire::checksum_ok(frame.bytes)) return;
    const sim::PenState after = sim::pen_after(frame.bytes, pen_);
    if (after.position != pen_.position) move(pen_.position, after.position, after.height == 0);
    pen_ = after;
}

void DryPlanRecorder::move(sim::Point from, sim::Point to, bool drawn) {
    if (open_ && drawn == drawn_ && from == last_) {
        if (!sim::continues(before_last_, last_, to)) {
            put(tag_to, last_);
            before_last_ = last_;
        }
        last_ = to;
        return;
    }
    if (open_) put(tag_to, last_);
    put(drawn ? tag_drawn_from : tag_travel_from, from);
    open_ = true;
    drawn_ = drawn;
    before_last_ = from;
    last_ = to;
}

void DryPlanRecorder::put(std::uint8_t tag, sim::Point p) {
    if (cut_ || bytes_.size() + most_corner_bytes > most_bytes_) {
        cut_ = true;
        return;
    }
    bytes_ += static_cast<char>(tag);
    put_varint(bytes_, zigzag(p.x - written_.x));
    put_varint(bytes_, zigzag(p.y - written_.y));
    written_ = p;
}

std::string DryPlanRecorder::finish() {
    if (open_) put(tag_to, last_);
    open_ = false;
    return bytes_;
}

std::vector<sim::Segment> read_dry_plan(std::string_view bytes) {
    std::vector<sim::Segment> segments;
    sim::Point at;
    bool drawn = false, open = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto tag = static_cast<std::uint8_t>(bytes[i++]);
        std::uint64_t dx = 0, dy = 0;
        if (tag > tag_to || !get_varint(bytes, i, dx) || !get_varint(bytes, i, dy)) break;
        const sim::Point p{at.x + unzigzag(dx), at.y + unzigzag(dy)};
        if (tag == tag_to && open) segments.push_back({at, p, drawn});
        if (tag != tag_to) {
            drawn = tag == tag_drawn_from;
            open = true;
        }
        at = p;
    }
    return segments;
}

}  // namespace host
