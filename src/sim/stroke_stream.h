// Strokes as a compact byte stream, for drawings that must be kept whole in
// little room (the strokes a dry run sends, the picture of a long job): each
// straight run of moves of one kind (drawn or travel) is merged into one
// line, and each corner is a tag and its offset from the corner before, both
// as little-endian base-128 varints (the offset zigzagged), so that a
// board's short moves take three or four bytes a corner. The stream grows at
// its end up to a bound and is read from its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/controller.h"

namespace sim {

namespace stream_detail {

constexpr std::uint8_t tag_travel_from = 0;  // starts a run of travel
constexpr std::uint8_t tag_drawn_from = 1;   // starts a run drawn on the paper
constexpr std::uint8_t tag_to = 2;           // the run's next corner

inline std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// False at the end of the bytes or on a varint longer than 64 bits.
inline bool get_varint(std::string_view bytes, std::size_t& at, std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<std::uint8_t>(bytes[at++]);
        v |= std::uint64_t{byte & 0x7Fu} << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

}  // namespace stream_detail

class StrokeStream {
public:
    static constexpr std::size_t unbounded = SIZE_MAX;

    // An empty stream of at most `most_bytes`, its first corner counted from
    // `origin`.
    explicit StrokeStream(std::size_t most_bytes = unbounded, Point origin = {})
        : most_bytes_(most_bytes), origin_(origin), written_(origin) {}
    // The bytes of a stream finished elsewhere, read as counted from
    // `origin` (a drawing moved by the same offset).
    static StrokeStream of_bytes(std::string bytes, Point origin = {});

    // A move from `from` to `to`: it carries the run under way on when it
    // starts where that ends, is of the same kind and goes straight on.
    // Past the bound, moves are left out and the stream says so.
    void add(Point from, Point to, bool drawn);
    // The bytes of every run, the one under way closed; the stream is then
    // done with.
    std::string finish();

    // Whether moves were left out for want of room.
    bool cut() const { return cut_; }
    bool empty() const { return bytes_.empty() && !open_; }
    // The room it takes.
    std::size_t size_bytes() const { return bytes_.size(); }
    Point origin() const { return origin_; }

    // Calls f(const Segment&) for every straight run in order, the run under
    // way last. Bytes that end inside a corner or carry an unknown tag end
    // the reading there, with what came before.
    template <class F>
    void for_each_segment(F f) const {
        using namespace stream_detail;
        const std::string_view bytes = bytes_;
        Point at = origin_;
        bool drawn = false, open = false;
        for (std::size_t i = 0; i < bytes.size();) {
            const auto tag = static_cast<std::uint8_t>(bytes[i++]);
            std::uint64_t dx = 0, dy = 0;
            if (tag > tag_to || !get_varint(bytes, i, dx) || !get_varint(bytes, i, dy)) return;
            const Point p{at.x + unzigzag(dx), at.y + unzigzag(dy)};
            if (tag == tag_to && open) f(Segment{at, p, drawn});
            if (tag != tag_to) {
                drawn = tag == tag_drawn_from;
                open = true;
            }
            at = p;
        }
        if (open_ && !cut_) f(Segment{written_, last_, drawn_});
    }
    // The same, as a list.
    std::vector<Segment> segments() const;

private:
    void put(std::uint8_t tag, Point p);

    std::size_t most_bytes_;
    Point origin_;
    std::string bytes_;
    Point written_;       // the last corner in the bytes
    bool open_ = false;   // a run is under way: its last corner waits in last_
    bool drawn_ = false;  // the kind of the run under way
    Point before_last_;   // the run's corner before the last
    Point last_;
    bool cut_ = false;
};

}  // namespace sim
