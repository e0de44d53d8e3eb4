// The drawing as strokes: each run of joined moves of one kind (drawn or
// travel) kept as its corner points, a straight run merged into one line.
// It is the picture the SVG shows, in about a third of the room of a list
// of single moves, and it grows without copying itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace sim {

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Point&) const = default;
};

// True when b->c carries straight on from a->b in the same direction, so
// that b can go. A move that turns back is kept, or the overlap would be lost.
bool continues(Point a, Point b, Point c);

class Strokes {
public:
    // A move from `from` to `to`: it carries on the last stroke when it
    // starts where that ends and is of the same kind, else starts a stroke.
    void add(Point from, Point to, bool drawn);
    // Drops everything before corner `first`, which starts a stroke then.
    void drop_before(std::size_t first);
    // Ends the last stroke, so that the next move starts a new one.
    void end_stroke() { open_ = false; }

    std::size_t corners() const { return corners_.size(); }
    // Corners dropped so far from the front.
    std::uint64_t dropped() const { return dropped_; }
    const Point& corner(std::size_t i) const { return corners_[i]; }
    // Whether corner i is the first of its stroke, and its stroke's kind.
    bool starts(std::size_t i) const { return flags_[i] & starts_flag; }
    bool drawn(std::size_t i) const { return flags_[i] & drawn_flag; }

private:
    static constexpr std::uint8_t starts_flag = 1, drawn_flag = 2;
    std::deque<Point> corners_;
    std::deque<std::uint8_t> flags_;
    bool open_ = false;  // the last stroke may be carried on
    std::uint64_t dropped_ = 0;
};

}  // namespace sim
