#include "sim/stroke_stream.h"

#include "sim/strokes.h"

namespace sim {

namespace {

using namespace stream_detail;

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

// Only a run along an axis is merged: a slanting line walked dot by dot in
// one go does not always cover the dots of its two halves walked apart, and
// a picture drawn from the stream must show what its moves drew one by one.
// The plotter's moves are all along an axis.
bool straight_on(Point a, Point b, Point c) { return continues(a, b, c) && (a.x == c.x || a.y == c.y); }

}  // namespace

StrokeStream StrokeStream::of_bytes(std::string bytes, Point origin) {
    StrokeStream stream(unbounded, origin);
    stream.bytes_ = std::move(bytes);
    return stream;
}

void StrokeStream::add(Point from, Point to, bool drawn) {
    if (open_ && drawn == drawn_ && from == last_) {
        if (!straight_on(before_last_, last_, to)) {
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

void StrokeStream::put(std::uint8_t tag, Point p) {
    if (cut_ || bytes_.size() + most_corner_bytes > most_bytes_) {
        cut_ = true;
        return;
    }
    bytes_ += static_cast<char>(tag);
    put_varint(bytes_, zigzag(p.x - written_.x));
    put_varint(bytes_, zigzag(p.y - written_.y));
    written_ = p;
}

std::string StrokeStream::finish() {
    if (open_) put(tag_to, last_);
    open_ = false;
    return std::move(bytes_);
}

std::vector<Segment> StrokeStream::segments() const {
    std::vector<Segment> out;
    for_each_segment([&](const Segment& s) { out.push_back(s); });
    return out;
}

}  // namespace sim
