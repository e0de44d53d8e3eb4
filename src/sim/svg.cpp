#include "sim/svg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>

#include "base/format.h"
#include "files/replace_file.h"

namespace sim {

namespace {

struct Box {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
};

// The drawing as strokes: those kept, or those its single moves make.
const Strokes& strokes_of(const Drawing& drawing, Strokes& made) {
    if (drawing.segments.empty()) return drawing.strokes;
    for (const Segment& s : drawing.segments) made.add(s.from, s.to, s.drawn);
    return made;
}

// Where the text goes: a string, handed to `flush` whenever it has grown,
// so that a large drawing is written out as it is rendered.
struct Out {
    std::string text;
    std::function<void(const std::string&)> flush;
    void operator+=(const std::string& more) {
        text += more;
        if (flush && text.size() >= flush_size) {
            flush(text);
            text.clear();
        }
    }
    static constexpr std::size_t flush_size = 1 << 16;
};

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
template <class Plan>
void append_planned(Out& out, const Plan& planned, double line) {
    bool any = false;
    std::string path;
    std::optional<Segment> last;
    planned.for_each_segment([&](const Segment& s) {
        if (!any) {
            out += format(
                "<g class=\"plan\" fill=\"none\" stroke=\"#c8c8c0\" stroke-width=\"%g\" "
                "stroke-linecap=\"round\" stroke-linejoin=\"round\">\n",
                line * 1.5);
            any = true;
        }
        if (!s.drawn) return;
        if (!last || !(last->to == s.from)) {
            if (last) out += path + "\"/>\n";
            path = format("<path d=\"M %lld %lld L", static_cast<long long>(s.from.x),
                          static_cast<long long>(s.from.y));
        }
        path += format(" %lld %lld", static_cast<long long>(s.to.x), static_cast<long long>(s.to.y));
        last = s;
    });
    if (!any) return;
    if (last) out += path + "\"/>\n";
    out += "</g>\n";
}

void append_strokes(Out& out, const Strokes& strokes, bool drawn) {
    out += drawn ? "<g class=\"draw\">\n" : "<g class=\"travel\">\n";
    std::string path;
    bool open = false;  // a stroke of this kind is being written
    std::size_t lines = 0;
    strokes.for_each([&](Point p, bool starts, bool kind) {
        if (starts) {
            if (open) out += path + "\"/>\n";
            open = kind == drawn;
            path = "<path d=\"M";
            lines = 0;
        }
        if (!open) return;
        if (!starts && lines++ == 0) path += " L";
        path += format(" %lld %lld", static_cast<long long>(p.x), static_cast<long long>(p.y));
    });
    if (open) out += path + "\"/>\n";
    out += "</g>\n";
}

// Two lines above the paper: what came over the wire, and what was drawn.
std::array<std::string, 2> title_of(const Stats& s, const std::string& source) {
    using ull = unsigned long long;
    return {format("%s: %llu frames (%llu bad), %llu motions", source.c_str(), ull{s.frames},
                   ull{s.bad_frames}, ull{s.motion_frames}),
            format("drawn %llu segments, %llu steps; travel %llu moves, %llu steps", ull{s.segments_drawn},
                   ull{s.drawn_length}, ull{s.segments_travelled}, ull{s.travel_length})};
}

// Where everything goes, in picture units: steps, with picture y pointing
// down (machine y negated).
struct Layout {
    double px, py, pw, ph;  // the paper
    double vx, vy, vw, vh;  // the whole picture
    double font;            // text height
    double line;            // width of a drawn line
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

void append_head(Out& out, const Layout& l) {
    const double pixels = 1000 / std::max(l.vw, l.vh);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
        "viewBox=\"%g %g %g %g\">\n",
        l.vw * pixels, l.vh * pixels, l.vx, l.vy, l.vw, l.vh);
    out += "<style>\n";
    out += format(
        ".draw path{fill:none;stroke:#102a60;stroke-width:%g;stroke-linecap:round;"
        "stroke-linejoin:round}\n",
        l.line * 1.5);
    out += format(".travel path{fill:none;stroke:#8fb3d9;stroke-width:%g;stroke-dasharray:%g %g}\n",
                  l.line * 0.6, l.line * 4, l.line * 3);
    out += format("text{font-family:sans-serif;font-size:%gpx;fill:#333}\n", l.font);
    out += "</style>\n";
}

void append_paper(Out& out, const Layout& l, const std::array<std::string, 2>& title) {
    out += format(
        "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"#fbfbf6\" "
        "stroke=\"#d8d8cc\" stroke-width=\"%g\"/>\n",
        l.px, l.py, l.pw, l.ph, l.line * 0.5);
    out += format("<text class=\"title\" x=\"%g\" y=\"%g\">%s</text>\n", l.px, l.py - 2 * l.font,
                  title[0].c_str());
    out += format("<text class=\"title\" x=\"%g\" y=\"%g\">%s</text>\n", l.px, l.py - 0.7 * l.font,
                  title[1].c_str());
}

void append_scale_bar(Out& out, const Layout& l) {
    const std::int64_t bar = round_scale_length(l.pw / 4);
    const double y = l.py + l.ph + 1.4 * l.font;
    const double tick = l.font * 0.4;
    out += format(
        "<path d=\"M %g %g v %g h %lld v %g\" fill=\"none\" stroke=\"#333\" "
        "stroke-width=\"%g\"/>\n",
        l.px, y - tick, tick, static_cast<long long>(bar), -tick, l.line);
    out +=
        format("<text class=\"scale\" x=\"%g\" y=\"%g\">%lld steps</text>\n",
               l.px + static_cast<double>(bar) + l.font * 0.5, y + l.font * 0.3, static_cast<long long>(bar));
}

// Beside the scale bar, when older jobs are no longer in the picture.
void append_dropped_note(Out& out, const Layout& l, std::uint64_t jobs_dropped) {
    if (jobs_dropped == 0) return;
    out += format(
        "<text class=\"note\" x=\"%g\" y=\"%g\">the latest %zu jobs; %llu before them not shown</text>\n",
        l.px + l.pw / 2, l.py + l.ph + 1.7 * l.font, kept_jobs,
        static_cast<unsigned long long>(jobs_dropped));
}

}  // namespace

namespace {

// A list of strokes still to come, read as a stream is.
struct PlanList {
    const std::vector<Segment>& segments;
    template <class F>
    void for_each_segment(F f) const {
        for (const Segment& s : segments) f(s);
    }
};

template <class Plan>
void render(const Drawing& drawing, const Stats& stats, const Plan& planned, const std::string& source,
            Out& out) {
    Strokes made;
    const Strokes& strokes = strokes_of(drawing, made);
    Box box;  // starts at the origin, which is always shown
    strokes.for_each([&](Point p, bool, bool) { box.add(p); });
    planned.for_each_segment([&](const Segment& s) {
        box.add(s.from);
        box.add(s.to);
    });
    const std::array<std::string, 2> title = title_of(stats, source);
    const Layout l = layout_of(box, title);

    append_head(out, l);
    append_paper(out, l, title);
    // Machine coordinates inside, flipped so that +Y points up the page.
    out += "<g transform=\"scale(1,-1)\">\n";
    out += format(
        "<circle cx=\"0\" cy=\"0\" r=\"%g\" fill=\"none\" stroke=\"#c03030\" "
        "stroke-width=\"%g\"/>\n",
        l.line * 3, l.line * 0.6);
    append_planned(out, planned, l.line);
    append_strokes(out, strokes, false);
    append_strokes(out, strokes, true);
    out += "</g>\n";
    append_scale_bar(out, l);
    append_dropped_note(out, l, drawing.jobs_dropped);
    out += "</svg>\n";
}

}  // namespace

std::string render_svg(const Drawing& drawing, const Stats& stats, const std::vector<Segment>& planned,
                       const std::string& source) {
    Out out;
    render(drawing, stats, PlanList{planned}, source, out);
    return out.text;
}

std::string render_svg(const Drawing& drawing, const Stats& stats, const StrokeStream& planned,
                       const std::string& source) {
    Out out;
    render(drawing, stats, planned, source, out);
    return out.text;
}

bool write_svg(const Drawing& drawing, const Stats& stats, const std::string& path, std::string* error,
               const StrokeStream& planned, const std::string& source) {
    std::string reason;
    const files::Producer produce = [&](const files::Writer& write) {
        Out out;
        out.flush = [&](const std::string& text) { write(text); };
        render(drawing, stats, planned, source, out);
        write(out.text);
    };
    if (files::replace_file(path, produce, reason)) return true;
    if (error) *error = reason;
    return false;
}

}  // namespace sim
