// The travel planner: the nearest-first order over the entry grid, then
// exchanges that improve it: 2-opt (a stretch of the order turned round,
// so that its wires are drawn the other way) and Or-opt (a stretch
// of up to six items moved elsewhere, either way round), tried only
// towards each item's nearest neighbours, until no exchange shortens the
// travel. A pad is never turned: turning a stretch with pads in it changes
// the travel inside it, which a Fenwick tree of those changes tells for
// any stretch in logarithmic time. Then kicks: a stretch moved at random
// (a fixed sequence of draws), repaired by the exchanges, and taken back
// unless the order came out shorter.
#include <algorithm>
#include <limits>

#include "board/entry_grid.h"
#include "board/travel_order.h"
#include "pc/host_turn.h"

namespace board {

std::int64_t tour_travel(const TourBoard& board, const Visit* visits) {
    std::int64_t sum = 0;
    TourPoint at = board.start;
    for (std::size_t i = 0; i < board.count; ++i) {
        sum += travel(at, board.entry(visits[i]));
        at = board.exit(visits[i]);
    }
    return sum;
}

bool nearest_first_order(const TourBoard& board, Visit* visits) {
    for (std::size_t i = 0; i < board.count; ++i) visits[i] = forwards_visit(static_cast<std::uint32_t>(i));
    EntryGrid grid;
    if (!grid.build(board)) return false;
    TourPoint at = board.start;
    NearVisit next;
    for (std::size_t i = 0; i < board.count && grid.nearest(at, next); ++i) {
        visits[i] = next.visit;
        grid.remove_item(item_of(next.visit));
        at = board.exit(next.visit);
        if (i % 4096 == 4095) pc::busy_turn();  // the host's turn now and then
    }
    return true;
}

namespace {

// Neighbours tried for each item, and the longest stretch moved whole: a
// component's pads and the wires between them move together.
constexpr std::size_t neighbour_count = 12;
constexpr std::size_t longest_move = 6;
// The longest stretch an exchange rewrites: it bounds the work of one
// exchange on a large board; the good exchanges are mostly short.
constexpr std::size_t longest_stretch = 50'000;
// Exchanges made at most, per item: a bound on the work whatever the board.
constexpr std::size_t exchanges_per_item = 16;
// Kicks tried once no exchange helps, per item: each moves a stretch of
// the order at random (a fixed sequence of draws), lets the exchanges
// repair round it, and is taken back when the whole came out no shorter.
constexpr std::size_t kicks_per_item = 5;
// and on the whole board at most, so that a large board is ordered in a few
// seconds: its exchanges have done most of the work there.
constexpr std::size_t most_kicks = 5000;
// How far apart, in the order, a kick's cuts lie at most.
constexpr std::uint64_t kick_reach = 50;
// Exchanges that one kick's repair may make, and so take back.
constexpr std::size_t repairs_per_kick = 32;
// The host gets a turn now and then while the order is worked out.
constexpr std::size_t busy_interval = 4096;
// How far a pad's end lies from its pin: turning a stretch changes a
// link by at most twice that.
constexpr std::int64_t pad_half_steps = 8;
constexpr std::uint32_t no_item = std::numeric_limits<std::uint32_t>::max();

// Sums of a changing array of small values over any range.
class Fenwick {
public:
    [[nodiscard]] bool obtain(std::size_t n) { return tree_.obtain(n + 1, 0); }
    void add(std::size_t k, std::int32_t value) {
        for (std::size_t i = k + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += value;
    }
    // The sum over [lo, hi]; 0 when the range is empty.
    std::int64_t sum(std::size_t lo, std::size_t hi) const {
        return lo > hi ? 0 : prefix(hi + 1) - prefix(lo);
    }

private:
    std::int64_t prefix(std::size_t end) const {
        std::int64_t s = 0;
        for (std::size_t i = end; i > 0; i -= i & (~i + 1)) s += tree_[i];
        return s;
    }
    HeapArray<std::int64_t> tree_;
};

// An exchange found: turn [i, j], or move [i, i + length) before position
// `gap` (turned when `turn`).
struct Exchange {
    std::int64_t gain = 0;  // travel saved
    bool move = false;
    std::size_t i = 0, j = 0, length = 0, gap = 0;
    bool turn = false;
};

class Improver {
public:
    Improver(const TourBoard& board, Visit* tour) : b_(board), t_(tour), n_(board.count) {}

    [[nodiscard]] bool prepare();
    void run();
    void descend(std::size_t budget);
    void kick(std::uint64_t& draws);

private:
    TourPoint point_before(std::size_t i) const { return i == 0 ? b_.start : b_.exit(t_[i - 1]); }
    // The travel into position i.
    std::int64_t link(std::size_t i) const { return travel(point_before(i), b_.entry(t_[i])); }
    // How the travel between positions k and k + 1 changes when a stretch
    // over both is turned round.
    std::int32_t turn_change(std::size_t k) const {
        return static_cast<std::int32_t>(travel(b_.exit(b_.turned(t_[k + 1])), b_.entry(b_.turned(t_[k]))) -
                                         travel(b_.exit(t_[k]), b_.entry(t_[k + 1])));
    }
    std::int64_t turn_gain(std::size_t i, std::size_t j) const;
    std::int64_t move_gain(std::size_t i, std::size_t length, std::size_t gap, bool turn) const;
    void try_turn(Exchange& best, std::size_t i, std::size_t j) const;
    void try_moves(Exchange& best, std::size_t q, std::size_t r) const;
    void apply(const Exchange& e);
    static Exchange undoing(const Exchange& e);
    void drain_queue();
    void refresh(std::size_t lo, std::size_t hi);
    void enqueue(std::uint32_t item);
    bool improve_item(std::uint32_t item);
    bool find_neighbours();

    const TourBoard& b_;
    Visit* t_;
    std::size_t n_;
    HeapArray<std::uint32_t> pos_;         // per item, its position
    HeapArray<std::int32_t> change_;       // turn_change(k), as the tree holds it
    HeapArray<std::uint32_t> neighbours_;  // neighbour_count per item
    HeapArray<std::uint32_t> queue_;       // items to look at, a ring
    HeapArray<std::uint8_t> queued_;
    std::size_t head_ = 0, queued_count_ = 0;
    Fenwick changes_;
    // While a kick is repaired: the exchanges made since, to take back.
    HeapArray<Exchange> made_;
    std::size_t made_count_ = 0;
    bool keeping_ = false;
    std::int64_t gained_ = 0;
    std::size_t turns_ = 0;
};

bool Improver::prepare() {
    if (!pos_.obtain(n_) || !change_.obtain(n_, 0) || !queue_.obtain(n_) || !queued_.obtain(n_, 0) ||
        !changes_.obtain(n_) || !made_.obtain(repairs_per_kick + 1) || !find_neighbours())
        return false;
    for (std::size_t p = 0; p < n_; ++p) pos_[item_of(t_[p])] = static_cast<std::uint32_t>(p);
    for (std::size_t k = 0; k + 1 < n_; ++k) {
        change_[k] = turn_change(k);
        changes_.add(k, change_[k]);
    }
    for (std::size_t p = 0; p < n_; ++p) enqueue(item_of(t_[p]));
    return true;
}

// Each item's nearest items, by the travel from either of its ends to
// their entries; the grid is given back once they are known.
bool Improver::find_neighbours() {
    if (!neighbours_.obtain(n_ * neighbour_count, no_item)) return false;
    EntryGrid grid;
    if (!grid.build(b_)) return false;
    NearVisit near[2 * neighbour_count];
    for (std::uint32_t item = 0; item < n_; ++item) {
        const TourItem& it = b_.items[item];
        std::size_t found = grid.nearest_items(it.first, item, near, neighbour_count);
        if (!(it.last == it.first)) found += grid.nearest_items(it.last, item, near + found, neighbour_count);
        std::sort(near, near + found, [](const NearVisit& a, const NearVisit& c) {
            return a.travel != c.travel ? a.travel < c.travel : a.visit < c.visit;
        });
        std::size_t kept = 0;
        for (std::size_t k = 0; k < found && kept < neighbour_count; ++k) {
            const std::uint32_t other = item_of(near[k].visit);
            std::uint32_t* mine = &neighbours_[item * neighbour_count];
            if (std::find(mine, mine + kept, other) == mine + kept) mine[kept++] = other;
        }
    }
    return true;
}

std::int64_t Improver::turn_gain(std::size_t i, std::size_t j) const {
    std::int64_t before = link(i), after = travel(point_before(i), b_.entry(b_.turned(t_[j])));
    if (j + 1 < n_) {
        before += link(j + 1);
        after += travel(b_.exit(b_.turned(t_[i])), b_.entry(t_[j + 1]));
    }
    return before - after - (j > i ? changes_.sum(i, j - 1) : 0);
}

std::int64_t Improver::move_gain(std::size_t i, std::size_t length, std::size_t gap, bool turn) const {
    const std::size_t e = i + length - 1;
    std::int64_t before = link(i), after = 0;
    if (e + 1 < n_) {
        before += link(e + 1);
        after += travel(point_before(i), b_.entry(t_[e + 1]));
    }
    const Visit first = turn ? b_.turned(t_[e]) : t_[i];
    const Visit last = turn ? b_.turned(t_[i]) : t_[e];
    after += travel(point_before(gap), b_.entry(first));
    if (gap < n_) {
        before += link(gap);
        after += travel(b_.exit(last), b_.entry(t_[gap]));
    }
    if (turn) after += changes_.sum(i, e - 1);
    return before - after;
}

void Improver::try_turn(Exchange& best, std::size_t i, std::size_t j) const {
    if (j >= n_ || i > j || j - i + 1 > longest_stretch) return;
    if (i == j && b_.turned(t_[i]) == t_[i]) return;
    const std::int64_t gain = turn_gain(i, j);
    if (gain > best.gain) best = {gain, false, i, j, 0, 0, false};
}

// Moves of a stretch of up to longest_move items at q before or behind the item
// at r, either way round.
void Improver::try_moves(Exchange& best, std::size_t q, std::size_t r) const {
    for (std::size_t length = 1; length <= longest_move; ++length) {
        for (std::size_t s : {q, q + 1 >= length ? q + 1 - length : n_}) {
            if (s + length > n_) continue;
            for (std::size_t gap : {r, r + 1}) {
                if (gap >= s && gap <= s + length) continue;
                const std::size_t span = gap < s ? s + length - gap : gap - s;
                if (span > longest_stretch) continue;
                for (bool turn : {false, true}) {
                    if (turn && length == 1 && b_.turned(t_[s]) == t_[s]) continue;
                    const std::int64_t gain = move_gain(s, length, gap, turn);
                    if (gain > best.gain) best = {gain, true, s, 0, length, gap, turn};
                }
            }
            if (length == 1) break;
        }
    }
}

void Improver::refresh(std::size_t lo, std::size_t hi) {
    for (std::size_t p = lo; p <= hi; ++p) pos_[item_of(t_[p])] = static_cast<std::uint32_t>(p);
    const std::size_t last = std::min(hi, n_ - 2);
    for (std::size_t k = lo > 0 ? lo - 1 : 0; n_ > 1 && k <= last; ++k) {
        const std::int32_t now = turn_change(k);
        if (now == change_[k]) continue;
        changes_.add(k, now - change_[k]);
        change_[k] = now;
    }
}

// The exchange that puts the order back as it was before `e`.
Exchange Improver::undoing(const Exchange& e) {
    if (!e.move) return e;
    Exchange back = e;
    if (e.gap < e.i)
        back.i = e.gap, back.gap = e.i + e.length;
    else
        back.i = e.gap - e.length, back.gap = e.i;
    return back;
}

void Improver::drain_queue() {
    for (; queued_count_ > 0; --queued_count_) {
        queued_[queue_[head_]] = 0;
        head_ = (head_ + 1) % n_;
    }
}

void Improver::apply(const Exchange& e) {
    gained_ += e.gain;
    if (keeping_) made_[made_count_++] = e;
    std::size_t lo = e.i, hi = e.j, turn_lo = e.i, turn_hi = e.j;
    if (e.move) {
        const std::size_t end = e.i + e.length;
        if (e.gap < e.i) {
            std::rotate(t_ + e.gap, t_ + e.i, t_ + end);
            lo = e.gap, hi = end - 1, turn_lo = e.gap;
        } else {
            std::rotate(t_ + e.i, t_ + end, t_ + e.gap);
            lo = e.i, hi = e.gap - 1, turn_lo = e.gap - e.length;
        }
        turn_hi = turn_lo + e.length - 1;
    }
    if (!e.move || e.turn) {
        std::reverse(t_ + turn_lo, t_ + turn_hi + 1);
        for (std::size_t p = turn_lo; p <= turn_hi; ++p) t_[p] = b_.turned(t_[p]);
    }
    refresh(lo, hi);
    for (std::size_t p : {lo > 0 ? lo - 1 : lo, lo, hi, hi + 1 < n_ ? hi + 1 : hi}) enqueue(item_of(t_[p]));
}

void Improver::enqueue(std::uint32_t item) {
    if (queued_[item]) return;
    queued_[item] = 1;
    queue_[(head_ + queued_count_++) % n_] = item;
}

// The best exchange that brings the item next to one of its neighbours.
bool Improver::improve_item(std::uint32_t item) {
    Exchange best;
    const std::size_t q = pos_[item];
    try_turn(best, q, q);
    // An exchange that joins the item to a neighbour gains only when the new
    // link is shorter than one it replaces (give or take a pad's turn).
    const std::int64_t longest = std::max(link(q), q + 1 < n_ ? link(q + 1) : 0) + 2 * pad_half_steps;
    const TourItem& mine = b_.items[item];
    for (std::size_t k = 0; k < neighbour_count; ++k) {
        const std::uint32_t other = neighbours_[item * neighbour_count + k];
        if (other == no_item) break;
        const TourItem& near = b_.items[other];
        if (std::min({travel(mine.first, near.first), travel(mine.first, near.last),
                      travel(mine.last, near.first), travel(mine.last, near.last)}) > longest)
            continue;
        const std::size_t r = pos_[other];
        if (r > q) {
            try_turn(best, q + 1, r);
            try_turn(best, q, r - 1);
        } else {
            try_turn(best, r, q - 1);
            try_turn(best, r + 1, q);
        }
        try_moves(best, q, r);
    }
    if (best.gain <= 0 || (keeping_ && made_count_ == repairs_per_kick)) return false;
    apply(best);
    return true;
}

void Improver::descend(std::size_t budget) {
    while (queued_count_ > 0 && budget > 0) {
        const std::uint32_t item = queue_[head_];
        head_ = (head_ + 1) % n_;
        --queued_count_;
        queued_[item] = 0;
        if (++turns_ % busy_interval == 0) pc::busy_turn();
        if (improve_item(item)) {
            --budget;
            enqueue(item);
        }
    }
}

// A stretch of up to kick_reach items moved before the one up to
// kick_reach items ahead of it, turned or not, then repaired; taken back
// with its repairs unless the order came out shorter.
void Improver::kick(std::uint64_t& draws) {
    auto draw = [&](std::uint64_t below) {
        draws = draws * 6364136223846793005ull + 1442695040888963407ull;
        return (draws >> 33) % below;
    };
    Exchange e;
    e.move = true;
    e.gap = draw(n_ - 2);
    e.i = e.gap + 1 + draw(std::min<std::uint64_t>(kick_reach, n_ - e.gap - 2));
    e.length = 1 + draw(std::min<std::uint64_t>(kick_reach, n_ - e.i));
    e.turn = draw(2) == 1;
    e.gain = move_gain(e.i, e.length, e.gap, e.turn);
    keeping_ = true;
    made_count_ = 0;
    gained_ = 0;
    apply(e);
    descend(repairs_per_kick);
    drain_queue();
    keeping_ = false;
    if (gained_ > 0) return;
    while (made_count_ > 0) apply(undoing(made_[--made_count_]));
    drain_queue();
}

void Improver::run() {
    descend(exchanges_per_item * n_);
    if (n_ < 4) return;
    std::uint64_t draws = 20240611;
    for (std::size_t k = 0; k < std::min(kicks_per_item * n_, most_kicks); ++k) {
        kick(draws);
        if (k % 64 == 63) pc::busy_turn();
    }
}

}  // namespace

bool improve_order(const TourBoard& board, Visit* visits) {
    if (board.count < 2) return true;
    Improver improver(board, visits);
    if (!improver.prepare()) return false;
    improver.run();
    return true;
}

}  // namespace board
