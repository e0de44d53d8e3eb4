#include "sim/strokes.h"

namespace sim {

bool continues(Point a, Point b, Point c) {
    const std::int64_t ux = b.x - a.x, uy = b.y - a.y;
    const std::int64_t vx = c.x - b.x, vy = c.y - b.y;
    return ux * vy - uy * vx == 0 && ux * vx + uy * vy > 0;
}

void Strokes::add(Point from, Point to, bool drawn) {
    const std::uint8_t kind = drawn ? drawn_flag : 0;
    if (!open_ || (flags_.back() & drawn_flag) != kind || !(corners_.back() == from)) {
        corners_.push_back(from);
        flags_.push_back(starts_flag | kind);
    }
    open_ = true;
    const std::size_t n = corners_.size();
    if (n >= 2 && !(flags_[n - 1] & starts_flag) && continues(corners_[n - 2], corners_[n - 1], to)) {
        corners_.back() = to;
        return;
    }
    corners_.push_back(to);
    flags_.push_back(kind);
}

void Strokes::drop_before(std::size_t first) {
    if (first == 0) return;
    if (first >= corners_.size()) {
        dropped_ += corners_.size();
        corners_.clear();
        flags_.clear();
        open_ = false;
        return;
    }
    dropped_ += first;
    corners_.erase(corners_.begin(), corners_.begin() + static_cast<std::ptrdiff_t>(first));
    flags_.erase(flags_.begin(), flags_.begin() + static_cast<std::ptrdiff_t>(first));
    flags_.front() |= starts_flag;
    // A stroke cut down to its last corner draws nothing.
    if (corners_.size() == 1 || (flags_[1] & starts_flag)) {
        corners_.pop_front();
        flags_.pop_front();
        ++dropped_;
        if (corners_.empty()) open_ = false;
    }
}

}  // namespace sim
