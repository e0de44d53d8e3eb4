#include "sim/svg.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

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

std::string fmt(const char* format, auto... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

void append_runs(std::string& out, const std::vector<Run>& runs, bool drawn) {
    out += drawn ? "<g class=\"draw\">\n" : "<g class=\"travel\">\n";
    for (const Run& run : runs) {
        if (run.drawn != drawn) continue;
        out += "<path d=\"M";
        for (std::size_t i = 0; i < run.points.size(); ++i) {
            if (i == 1) out += " L";
            out += fmt(" %lld %lld", static_cast<long long>(run.points[i].x),
                       static_cast<long long>(run.points[i].y));
        }
        out += "\"/>\n";
    }
    out += "</g>\n";
}

std::string title_of(const Stats& s) {
    return fmt("plotter-sim: %llu frames (%llu bad), %llu motions; drawn %llu segments, "
               "%llu steps; travel %llu moves, %llu steps",
               static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(s.bad_frames),
               static_cast<unsigned long long>(s.motion_frames),
               static_cast<unsigned long long>(s.segments_drawn),
               static_cast<unsigned long long>(s.drawn_length),
               static_cast<unsigned long long>(s.segments_travelled),
               static_cast<unsigned long long>(s.travel_length));
}

}  // namespace

std::string render_svg(const Drawing& drawing, const Stats& stats) {
    Box box;  // starts at the origin, which is always shown
    for (const Segment& s : drawing.segments) {
        box.add(s.from);
        box.add(s.to);
    }
    // Paper in picture units (steps, picture y pointing down).
    const double extent = static_cast<double>(std::max<std::int64_t>({box.x1 - box.x0, box.y1 - box.y0, 20}));
    const double margin = extent * 0.05;
    const double px = static_cast<double>(box.x0) - margin, py = -static_cast<double>(box.y1) - margin;
    const double pw = static_cast<double>(box.x1 - box.x0) + 2 * margin;
    const double ph = static_cast<double>(box.y1 - box.y0) + 2 * margin;
    const double font = std::max(pw, ph) / 45;
    const double vx = px - font, vy = py - 2.5 * font, vw = pw + 2 * font, vh = ph + 5 * font;
    const double pixels = 1000 / std::max(vw, vh);
    const double line = extent / 600;

    std::string out;
    out.reserve(200 + drawing.segments.size() * 24);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += fmt("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
               "viewBox=\"%g %g %g %g\">\n",
               vw * pixels, vh * pixels, vx, vy, vw, vh);
    out += "<style>\n";
    out += fmt(".draw path{fill:none;stroke:#102a60;stroke-width:%g;stroke-linecap:round;"
               "stroke-linejoin:round}\n", line * 1.5);
    out += fmt(".travel path{fill:none;stroke:#8fb3d9;stroke-width:%g;stroke-dasharray:%g %g}\n",
               line * 0.6, line * 4, line * 3);
    out += fmt("text{font-family:sans-serif;font-size:%gpx;fill:#333}\n", font);
    out += "</style>\n";
    out += fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"#fbfbf6\" "
               "stroke=\"#d8d8cc\" stroke-width=\"%g\"/>\n", px, py, pw, ph, line * 0.5);
    out += fmt("<text class=\"title\" x=\"%g\" y=\"%g\">%s</text>\n", px, py - 0.8 * font, title_of(stats).c_str());

    // Machine coordinates inside, flipped so that +Y points up the page.
    out += "<g transform=\"scale(1,-1)\">\n";
    out += fmt("<circle cx=\"0\" cy=\"0\" r=\"%g\" fill=\"none\" stroke=\"#c03030\" "
               "stroke-width=\"%g\"/>\n", line * 3, line * 0.6);
    const std::vector<Run> runs = runs_of(drawing);
    append_runs(out, runs, false);
    append_runs(out, runs, true);
    out += "</g>\n";

    const std::int64_t bar = round_scale_length(pw / 4);
    const double bar_y = py + ph + 1.4 * font;
    out += fmt("<path d=\"M %g %g v %g h %lld v %g\" fill=\"none\" stroke=\"#333\" "
               "stroke-width=\"%g\"/>\n", px, bar_y - font * 0.4, font * 0.4,
               static_cast<long long>(bar), -font * 0.4, line);
    out += fmt("<text class=\"scale\" x=\"%g\" y=\"%g\">%lld steps</text>\n", px + static_cast<double>(bar) + font * 0.5,
               bar_y + font * 0.3, static_cast<long long>(bar));
    out += "</svg>\n";
    return out;
}

bool write_svg(const Drawing& drawing, const Stats& stats, const std::string& path,
               std::string* error) {
    const std::string text = render_svg(drawing, stats);
    const std::string temporary = path + ".tmp";
    auto fail = [&](const std::string& what) {
        if (error) *error = "cannot write " + what + ": " + std::strerror(errno);
        return false;
    };
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return fail(temporary);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int saved_errno = errno;
    if (std::fclose(file) != 0 || !written) {
        if (!written) errno = saved_errno;
        const bool result = fail(temporary);
        std::remove(temporary.c_str());
        return result;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const bool result = fail(path);
        std::remove(temporary.c_str());
        return result;
    }
    return true;
}

}  // namespace sim
