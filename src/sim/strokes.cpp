/*
 * Builds the drawing move by move: add either lengthens the last line or has push append a corner,
 * and drop_before trims the front. Positions are chained offsets from first_, with far corners
 * read from far_ in order, so corners_, first_ and far_ must change together.
 */
#include "sim/strokes.h"

#include <limits>

namespace sim {

namespace {

bool fits(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

bool continues(Point a, Point b, Point c) {
    const std::int64_t ux = b.x - a.x, uy = b.y - a.y;
    const std::int64_t vx = c.x - b.x, vy = c.y - b.y;
    // A zero cross product means one line, a positive dot product the same direction: (0,0),
    // (2,0), (5,0) gives 0 and 6, but turning back to (1,0) gives -2. A move of no length gives 0
    // and does not continue.
    return ux * vy - uy * vx == 0 && ux * vx + uy * vy > 0;
}

void Strokes::push(Point p, std::uint8_t flags) {
    if (corners_.empty()) first_ = p;
    const std::int64_t dx = p.x - last_.x, dy = p.y - last_.y;
    if (!corners_.empty() && !(fits(dx) && fits(dy))) {
        far_.push_back(p);
        corners_.push_back({0, 0, static_cast<std::uint8_t>(flags | far_flag)});
    } else {
        corners_.push_back({corners_.empty() ? 0 : static_cast<std::int32_t>(dx),
                            corners_.empty() ? 0 : static_cast<std::int32_t>(dy), flags});
    }
    before_last_ = last_;
    last_ = p;
}

void Strokes::add(Point from, Point to, bool drawn) {
    const std::uint8_t kind = drawn ? drawn_flag : 0;
    // open_ comes first because corners_ may be empty while it is false.
    if (!open_ || (corners_.back().flags & drawn_flag) != kind || !(last_ == from))
        push(from, starts_flag | kind);
    open_ = true;
    Corner& back = corners_.back();
    // A start corner has no line to lengthen, and a far one has its position in far_, not in dx
    // and dy.
    if (!(back.flags & (starts_flag | far_flag | pinned_flag)) && continues(before_last_, last_, to)) {
        const std::int64_t dx = back.dx + (to.x - last_.x), dy = back.dy + (to.y - last_.y);
        if (fits(dx) && fits(dy)) {
            back.dx = static_cast<std::int32_t>(dx);
            back.dy = static_cast<std::int32_t>(dy);
            last_ = to;
            return;
        }
    }
    push(to, kind);
}

void Strokes::drop_before(std::size_t first) {
    if (first == 0) return;
    if (first >= corners_.size()) {
        dropped_ += corners_.size();
        corners_.clear();
        far_.clear();
        open_ = false;
        return;
    }
    // Where corner `first` is, and how many far corners go with those before it.
    Point at = first_;
    std::size_t far = 0;
    for (std::size_t i = 0; i <= first; ++i) {
        const Corner& c = corners_[i];
        if (c.flags & far_flag)
            at = far_[far++];
        else if (i > 0)
            at = {at.x + c.dx, at.y + c.dy};
    }
    far_.erase(far_.begin(), far_.begin() + static_cast<std::ptrdiff_t>(far));
    dropped_ += first;
    corners_.erase(corners_.begin(), corners_.begin() + static_cast<std::ptrdiff_t>(first));
    first_ = at;
    // first_ now holds this position and its far_ entry is gone; a far flag left set would make
    // readers take a later corner's entry.
    corners_.front() = {0, 0, static_cast<std::uint8_t>((corners_.front().flags & ~far_flag) | starts_flag)};
    // A stroke cut down to its last corner draws nothing.
    if (corners_.size() == 1 || (corners_[1].flags & starts_flag)) drop_before(1);
}

}  // namespace sim
