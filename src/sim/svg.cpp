#include "sim/svg.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/format.h"

namespace sim {

namespace {

// One connected run of moves of the same kind, as its corner points.
struct Run {
    bool drawn = false;
    std::vector<Point> points;
};

struct Box {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
};

// True when b->c carries straight on from a->b in the same direction, so
// that b can go. A move that turns back is kept, or the overlap would be lost.
bool continues(Point a, Point b, Point c) {
    const std::int64_t ux = b.x - a.x, uy = b.y - a.y;
    const std::int64_t vx = c.x - b.x, vy = c.y - b.y;
    return ux * vy - uy * vx == 0 && ux * vx + uy * vy > 0;
}

std::vector<Run> runs_of(const Drawing& drawing) {
    std::vector<Run> runs;
    for (const Segment& s : drawing.segments) {
        if (runs.empty() || runs.back().drawn != s.drawn || !(runs.back().points.back() == s.from))
            runs.push_back({s.drawn, {s.from}});
        std::vector<Point>& pts = runs.back().points;
        if (pts.size() >= 2 && continues(pts[pts.size() - 2], pts.back(), s.to)) pts.back() = s.to;
        else pts.push_back(s.to);
    }
    return runs;
}

// The largest 1, 2 or 5 times a power of ten not above `limit` (at least 1).
std::int64_t round_scale_length(double limit) {
    std::int64_t best = 1;
    for (std::int64_t decade = 1; decade <= limit; decade *= 10) {
        for (std::int64_t m : {1, 2, 5})
            if (m * decade <= limit) best = m * decade;
    }
    return best;
}

using base::format;

// The strokes still to come, under the rest: drawn ones only, since travel
// is the same faint line whether done or not. The group carries its own
// style, so that a drawing without them is written as it always was.
void append_planned(std::string& out, const std::vector<Segment>& planned, double line) {
    if (planned.empty()) return;
    Drawing strokes;
    for (const Segment& s : planned)
        if (s.drawn) strokes.segments.push_back(s);
    out += format("<g class=\"plan\" fill=\"none\" stroke=\"#c8c8c0\" stroke-width=\"%g\" "
                  "stroke-linecap=\"round\" stroke-linejoin=\"round\">\n", line * 1.5);
    for (const Run& run : runs_of(strokes)) {
        out += "<path d=\"M";
        for (std::size_t i = 0; i < run.points.size(); ++i) {
            if (i == 1) out += " L";
            out += format(" %lld %lld", static_cast<long long>(run.points[i].x),
                          static_cast<long long>(run.points[i].y));
        }
        out += "\"/>\n";
    }
    out += "</g>\n";
}

void append_runs(std::string& out, const std::vector<Run>& runs, bool drawn) {
    out += drawn ? "<g class=\"draw\">\n" : "<g class=\"travel\">\n";
    for (const Run& run : runs) {
        if (run.drawn != drawn) continue;
        out += "<path d=\"M";
        for (std::size_t i = 0; i < run.points.size(); ++i) {
            if (i == 1) out += " L";
            out += format(" %lld %lld", static_cast<long long>(run.points[i].x),
                       static_cast<long long>(run.points[i].y));
        }
        out += "\"/>\n";
    }
    out += "</g>\n";
}

// Two lines above the paper: what came over the wire, and what was drawn.
std::array<std::string, 2> title_of(const Stats& s) {
    using ull = unsigned long long;
    return {format("plotter-sim: %llu frames (%llu bad), %llu motions", ull{s.frames}, ull{s.bad_frames},
                ull{s.motion_frames}),
            format("drawn %llu segments, %llu steps; travel %llu moves, %llu steps", ull{s.segments_drawn},
                ull{s.drawn_length}, ull{s.segments_travelled}, ull{s.travel_length})};
}

// Where everything goes, in picture units: steps, with picture y pointing
// down (machine y negated).
struct Layout {
    double px, py, pw, ph;   // the paper
    double vx, vy, vw, vh;   // the whole picture
    double font;             // text height
    double line;             // width of a drawn line
};

// A tiny or empty plot still gets a readable page: text set in a very small
// user unit renders badly.
constexpr std::int64_t least_extent = 200;

void widen(std::int64_t& low, std::int64_t& high) {
    if (high - low >= least_extent) return;
    low -= (least_extent - (high - low)) / 2;
    high = low + least_extent;
}

Layout layout_of(Box box, const std::array<std::string, 2>& title) {
    widen(box.x0, box.x1);
    widen(box.y0, box.y1);
    Layout l{};
    const double extent = static_cast<double>(std::max(box.x1 - box.x0, box.y1 - box.y0));
    const double margin = extent * 0.05;
    l.px = static_cast<double>(box.x0) - margin;
    l.py = -static_cast<double>(box.y1) - margin;
    l.pw = static_cast<double>(box.x1 - box.x0) + 2 * margin;
    l.ph = static_cast<double>(box.y1 - box.y0) + 2 * margin;
    l.font = std::max(l.pw, l.ph) / 45;
    l.line = extent / 600;
    // Wide enough for the title however narrow the drawing (about 0.6 em a letter).
    const double title_width = 0.6 * l.font * static_cast<double>(std::max(title[0].size(), title[1].size()));
    l.vx = l.px - l.font;
    l.vy = l.py - 3.6 * l.font;
    l.vw = std::max(l.pw, title_width) + 2 * l.font;
    l.vh = l.ph + 6.1 * l.font;
    return l;
}

void append_head(std::string& out, const Layout& l) {
    const double pixels = 1000 / std::max(l.vw, l.vh);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
               "viewBox=\"%g %g %g %g\">\n",
               l.vw * pixels, l.vh * pixels, l.vx, l.vy, l.vw, l.vh);
    out += "<style>\n";
    out += format(".draw path{fill:none;stroke:#102a60;stroke-width:%g;stroke-linecap:round;"
               "stroke-linejoin:round}\n", l.line * 1.5);
    out += format(".travel path{fill:none;stroke:#8fb3d9;stroke-width:%g;stroke-dasharray:%g %g}\n",
               l.line * 0.6, l.line * 4, l.line * 3);
    out += format("text{font-family:sans-serif;font-size:%gpx;fill:#333}\n", l.font);
    out += "</style>\n";
}

void append_paper(std::string& out, const Layout& l, const std::array<std::string, 2>& title) {
    out += format("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"#fbfbf6\" "
               "stroke=\"#d8d8cc\" stroke-width=\"%g\"/>\n", l.px, l.py, l.pw, l.ph, l.line * 0.5);
    out += format("<text class=\"title\" x=\"%g\" y=\"%g\">%s</text>\n", l.px, l.py - 2 * l.font,
               title[0].c_str());
    out += format("<text class=\"title\" x=\"%g\" y=\"%g\">%s</text>\n", l.px, l.py - 0.7 * l.font,
               title[1].c_str());
}

void append_scale_bar(std::string& out, const Layout& l) {
    const std::int64_t bar = round_scale_length(l.pw / 4);
    const double y = l.py + l.ph + 1.4 * l.font;
    const double tick = l.font * 0.4;
    out += format("<path d=\"M %g %g v %g h %lld v %g\" fill=\"none\" stroke=\"#333\" "
               "stroke-width=\"%g\"/>\n", l.px, y - tick, tick, static_cast<long long>(bar), -tick, l.line);
    out += format("<text class=\"scale\" x=\"%g\" y=\"%g\">%lld steps</text>\n",
               l.px + static_cast<double>(bar) + l.font * 0.5, y + l.font * 0.3, static_cast<long long>(bar));
}

}  // namespace

std::string render_svg(const Drawing& drawing, const Stats& stats, const std::vector<Segment>& planned) {
    Box box;  // starts at the origin, which is always shown
    for (const std::vector<Segment>* part : {&drawing.segments, &planned})
        for (const Segment& s : *part) {
            box.add(s.from);
            box.add(s.to);
        }
    const std::array<std::string, 2> title = title_of(stats);
    const Layout l = layout_of(box, title);

    std::string out;
    out.reserve(2000 + drawing.segments.size() * 16);
    append_head(out, l);
    append_paper(out, l, title);
    // Machine coordinates inside, flipped so that +Y points up the page.
    out += "<g transform=\"scale(1,-1)\">\n";
    out += format("<circle cx=\"0\" cy=\"0\" r=\"%g\" fill=\"none\" stroke=\"#c03030\" "
               "stroke-width=\"%g\"/>\n", l.line * 3, l.line * 0.6);
    append_planned(out, planned, l.line);
    const std::vector<Run> runs = runs_of(drawing);
    append_runs(out, runs, false);
    append_runs(out, runs, true);
    out += "</g>\n";
    append_scale_bar(out, l);
    out += "</svg>\n";
    return out;
}

bool write_svg(const Drawing& drawing, const Stats& stats, const std::string& path, std::string* error,
               const std::vector<Segment>& planned) {
    const std::string text = render_svg(drawing, stats, planned);
    const std::string temporary = path + ".tmp";
    auto fail = [&](const std::string& what, int code) {
        if (error) *error = "cannot write " + what + ": " + std::strerror(code);
        std::remove(temporary.c_str());
        return false;
    };
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return fail(path, errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int write_errno = errno;
    if (!written) {
        std::fclose(file);
        return fail(path, write_errno);
    }
    if (std::fclose(file) != 0) return fail(path, errno);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return fail(path, errno);
    return true;
}

}  // namespace sim
