// The drawing as strokes: each run of joined moves of one kind (drawn or
// travel) kept as its corner points, a straight run merged into one line.
// It is the picture the SVG shows, in a fraction of the room of a list of
// single moves: a corner is kept as its offset from the one before, and
// the store grows without copying itself.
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
    // The last corner stays where it is: the next move, even one straight
    // on, adds a corner, so that the last corner can be cut at later.
    void pin_last() {
        if (!corners_.empty()) corners_.back().flags |= pinned_flag;
    }

    std::size_t corners() const { return corners_.size(); }
    // Corners dropped so far from the front.
    std::uint64_t dropped() const { return dropped_; }

    // Calls f(point, starts_a_stroke, drawn) for every corner in order.
    template <class F>
    void for_each(F f) const {
        Point at = first_;
        std::size_t far = 0;
        for (std::size_t i = 0; i < corners_.size(); ++i) {
            const Corner& c = corners_[i];
            if (c.flags & far_flag)
                at = far_[far++];
            else if (i > 0)
                at = {at.x + c.dx, at.y + c.dy};
            f(at, (c.flags & starts_flag) != 0, (c.flags & drawn_flag) != 0);
        }
    }

private:
    static constexpr std::uint8_t starts_flag = 1, drawn_flag = 2, far_flag = 4, pinned_flag = 8;
    // Offset from the corner before; a corner too far for it is kept whole
    // in far_ (only a drawing of billions of steps has one).
    struct Corner {
        std::int32_t dx = 0, dy = 0;
        std::uint8_t flags = 0;
    };
    void push(Point p, std::uint8_t flags);

    std::deque<Corner> corners_;
    std::deque<Point> far_;
    Point first_;        // the first corner kept
    Point before_last_;  // the corner before the last
    Point last_;
    bool open_ = false;  // the last stroke may be carried on
    std::uint64_t dropped_ = 0;
};

}  // namespace sim
