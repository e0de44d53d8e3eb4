#include "sim/svg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "frames.h"
#include "temp_dir.h"

namespace {

using Polyline = std::vector<sim::Point>;

// The polylines of one kind ("draw" or "travel"), read back from the paths.
std::vector<Polyline> paths_of(const std::string& svg, const std::string& kind) {
    const std::string open = "<g class=\"" + kind + "\"";
    const std::size_t begin = svg.find(open);
    if (begin == std::string::npos) return {};
    const std::size_t end = svg.find("</g>", begin);
    const std::string group = svg.substr(begin, end - begin);
    std::vector<Polyline> out;
    for (std::size_t at = group.find(" d=\""); at != std::string::npos; at = group.find(" d=\"", at + 1)) {
        const std::size_t from = at + 4;
        std::istringstream in(group.substr(from, group.find('"', from) - from));
        Polyline line;
        std::string word;
        long long x, y;
        while (in >> word) {
            if (word == "M" || word == "L") continue;
            x = std::stoll(word);
            in >> y;
            line.push_back({x, y});
        }
        out.push_back(line);
    }
    return out;
}

// Unit steps covered, as (x, y, axis) of each step's lower end: a picture
// that merges moves must still cover exactly the steps that were made.
using Steps = std::set<std::tuple<long long, long long, int>>;

void add_steps(Steps& steps, sim::Point a, sim::Point b) {
    while (!(a == b)) {
        sim::Point next = a;
        if (a.x != b.x)
            next.x += a.x < b.x ? 1 : -1;
        else
            next.y += a.y < b.y ? 1 : -1;
        steps.insert({std::min(a.x, next.x), std::min(a.y, next.y), a.x != next.x ? 0 : 1});
        a = next;
    }
}

Steps steps_of_paths(const std::vector<Polyline>& lines) {
    Steps steps;
    for (const Polyline& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i) add_steps(steps, line[i - 1], line[i]);
    return steps;
}

Steps steps_of_segments(const sim::Drawing& d, bool drawn) {
    Steps steps;
    for (const sim::Segment& s : d.segments)
        if (s.drawn == drawn) add_steps(steps, s.from, s.to);
    return steps;
}

// Travel to (0,40), free, a pad outline, up, travel back along X.
sim::Controller pad_run() {
    sim::Controller c;
    for (std::uint8_t b :
         frames::stream({"F 40", "free", "R 8", "B 16", "L 16", "F 16", "R 8", "up 1", "L 30"}))
        c.receive(b, 0);
    return c;
}

TEST(Svg, HoldsEveryDrawnAndTravelledStep) {
    const sim::Controller c = pad_run();
    const std::string svg = sim::render_svg(c.drawing(), c.stats());
    EXPECT_EQ(steps_of_paths(paths_of(svg, "draw")), steps_of_segments(c.drawing(), true));
    EXPECT_EQ(steps_of_paths(paths_of(svg, "travel")), steps_of_segments(c.drawing(), false));
}

TEST(Svg, PadOutlineIsOneClosedPath) {
    const sim::Controller c = pad_run();
    const auto drawn = paths_of(sim::render_svg(c.drawing(), c.stats()), "draw");
    // The two half sides at the start and end of the outline stay separate
    // corners: (0,40) -> (8,40) -> (8,24) -> (-8,24) -> (-8,40) -> (0,40).
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], (Polyline{{0, 40}, {8, 40}, {8, 24}, {-8, 24}, {-8, 40}, {0, 40}}));
}

TEST(Svg, StraightRunsAreMergedButTurningBackIsKept) {
    sim::Drawing d;
    d.segments = {{{0, 0}, {0, 10}, true},  {{0, 10}, {0, 20}, true}, {{0, 20}, {0, 30}, true},
                  {{0, 30}, {0, 25}, true}, {{0, 25}, {4, 25}, true}, {{4, 25}, {9, 25}, false}};
    const std::string svg = sim::render_svg(d, {});
    EXPECT_EQ(paths_of(svg, "draw"), (std::vector<Polyline>{{{0, 0}, {0, 30}, {0, 25}, {4, 25}}}));
    EXPECT_EQ(paths_of(svg, "travel"), (std::vector<Polyline>{{{4, 25}, {9, 25}}}));
}

TEST(Svg, MachineCoordinatesAreFlippedSoYPointsUp) {
    const sim::Controller c = pad_run();
    const std::string svg = sim::render_svg(c.drawing(), c.stats());
    const std::size_t flip = svg.find("<g transform=\"scale(1,-1)\">");
    ASSERT_NE(flip, std::string::npos);
    EXPECT_LT(flip, svg.find("<g class=\"draw\">"));
    EXPECT_LT(flip, svg.find("<g class=\"travel\">"));
}

// The numbers in attribute `name` of the first element that starts with `tag`.
std::vector<double> numbers_of(const std::string& svg, const std::string& tag, const std::string& name) {
    std::size_t at = svg.find(tag);
    if (at == std::string::npos) return {};
    at = svg.find(" " + name + "=\"", at);
    if (at == std::string::npos) return {};
    at += name.size() + 3;
    std::istringstream in(svg.substr(at, svg.find('"', at) - at));
    std::vector<double> out;
    for (double v; in >> v;) out.push_back(v);
    return out;
}

// Every point, flipped, lies inside the picture and on the paper rectangle.
TEST(Svg, PaperAndViewBoxEncloseTheDrawing) {
    const sim::Controller c = pad_run();
    const std::string svg = sim::render_svg(c.drawing(), c.stats());
    const std::vector<double> view = numbers_of(svg, "<svg", "viewBox");
    ASSERT_EQ(view.size(), 4u);
    const double vx = view[0], vy = view[1], vw = view[2], vh = view[3];
    const std::vector<double> x = numbers_of(svg, "<rect", "x"), y = numbers_of(svg, "<rect", "y"),
                              w = numbers_of(svg, "<rect", "width"), h = numbers_of(svg, "<rect", "height");
    ASSERT_TRUE(x.size() == 1 && y.size() == 1 && w.size() == 1 && h.size() == 1);
    const double px = x[0], py = y[0], pw = w[0], ph = h[0];
    EXPECT_GE(px, vx);
    EXPECT_GE(py, vy);
    EXPECT_LE(px + pw, vx + vw);
    EXPECT_LE(py + ph, vy + vh);
    for (const sim::Segment& s : c.drawing().segments) {
        for (sim::Point p : {s.from, s.to}) {
            const double x = static_cast<double>(p.x), y = -static_cast<double>(p.y);
            EXPECT_TRUE(x > px && x < px + pw && y > py && y < py + ph) << p.x << "," << p.y;
        }
    }
}

TEST(Svg, TitleAndScaleBarTellTheCountsAndSteps) {
    const sim::Controller c = pad_run();
    const std::string svg = sim::render_svg(c.drawing(), c.stats());
    const std::size_t title = svg.find("<text class=\"title\"");
    ASSERT_NE(title, std::string::npos);
    EXPECT_NE(svg.find(">plotter-sim: 9 frames", title), std::string::npos);
    EXPECT_NE(svg.find("drawn 5 segments, 64 steps"), std::string::npos);
    // The caption names the program that drew it.
    EXPECT_NE(sim::render_svg(c.drawing(), c.stats(), std::vector<sim::Segment>(), "plotter --simulate")
                  .find(">plotter --simulate: 9 frames"),
              std::string::npos);
    EXPECT_NE(svg.find("travel 2 moves, 70 steps"), std::string::npos);
    const std::size_t scale = svg.find("<text class=\"scale\"");
    ASSERT_NE(scale, std::string::npos);
    const std::size_t label_end = svg.find(" steps</text>", scale);
    ASSERT_NE(label_end, std::string::npos);
    const std::size_t label = svg.rfind('>', label_end) + 1;
    const std::string bar = svg.substr(label, label_end - label);
    // A round length: 1, 2 or 5 followed by zeros.
    ASSERT_FALSE(bar.empty());
    EXPECT_TRUE(std::string("125").find(bar[0]) != std::string::npos &&
                bar.find_first_not_of('0', 1) == std::string::npos)
        << bar;
}

TEST(Svg, EmptyDrawingIsStillAPicture) {
    const std::string svg = sim::render_svg({}, {});
    EXPECT_TRUE(paths_of(svg, "draw").empty());
    EXPECT_NE(svg.find("<rect"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// A board's worth of staircase: one path, every step still there.
TEST(Svg, LargeStaircaseStaysOnePath) {
    sim::Drawing d;
    sim::Point p;
    for (int i = 0; i < 50'000; ++i) {
        sim::Point q{p.x, p.y + 1};
        sim::Point r{q.x + 1, q.y};
        d.segments.push_back({p, q, true});
        d.segments.push_back({q, r, true});
        p = r;
    }
    const std::string svg = sim::render_svg(d, {});
    const auto drawn = paths_of(svg, "draw");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].size(), d.segments.size() + 1);
    EXPECT_EQ(drawn[0].back(), (sim::Point{50'000, 50'000}));
}

// The strokes still to come lie under the rest, in a group of their own
// that the page's extent takes in; travel to come is left out; and a
// drawing without any is written as it was before there were any.
TEST(Svg, StrokesStillToComeGoFirstAndWidenThePage) {
    const sim::Controller c = pad_run();
    const std::vector<sim::Segment> planned = {
        {{0, 40}, {500, 40}, true}, {{500, 40}, {500, 300}, true}, {{500, 300}, {900, 300}, false}};
    const std::string svg = sim::render_svg(c.drawing(), c.stats(), planned);
    EXPECT_EQ(paths_of(svg, "plan"), (std::vector<Polyline>{{{0, 40}, {500, 40}, {500, 300}}}));
    EXPECT_LT(svg.find("<g class=\"plan\""), svg.find("<g class=\"travel\">"));
    EXPECT_EQ(paths_of(svg, "draw"), paths_of(sim::render_svg(c.drawing(), c.stats()), "draw"));
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(svg.c_str() + svg.find("<rect "),
                          "<rect x=\"%lf\" y=\"%lf\" width=\"%lf\" height=\"%lf\"", &x, &y, &w, &h),
              4);
    EXPECT_GE(x + w, 900);  // the paper reaches the far end of the travel to come
    EXPECT_LE(y, -300);     // and its top (the page's y points down)
    EXPECT_EQ(sim::render_svg(c.drawing(), c.stats(), std::vector<sim::Segment>{}),
              sim::render_svg(c.drawing(), c.stats()));
    EXPECT_EQ(sim::render_svg(c.drawing(), c.stats()).find("plan"), std::string::npos);
}

TEST(SvgFile, WritesTheWholeDocument) {
    const test::TempDir dir;
    const sim::Controller c = pad_run();
    const std::string path = dir.file("plot.svg");
    std::string error;
    ASSERT_TRUE(sim::write_svg(c.drawing(), c.stats(), path, &error)) << error;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), sim::render_svg(c.drawing(), c.stats()));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// The strokes still to come as a stream keeps them are written as the same
// strokes given one by one.
TEST(SvgFile, StrokesToComeFromAStreamAreWrittenAsTheSameStrokesInAList) {
    const test::TempDir dir;
    const sim::Controller c = pad_run();
    sim::StrokeStream stream;
    stream.add({0, 0}, {0, 40}, false);
    stream.add({0, 40}, {500, 40}, true);
    stream.add({500, 40}, {500, 300}, true);
    stream.add({500, 300}, {900, 300}, false);
    stream.add({900, 300}, {900, 100}, true);
    const sim::StrokeStream planned = sim::StrokeStream::of_bytes(stream.finish(), {-20, 10});
    const std::string path = dir.file("plot.svg");
    std::string error;
    ASSERT_TRUE(sim::write_svg(c.drawing(), c.stats(), path, &error, planned)) << error;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), sim::render_svg(c.drawing(), c.stats(), planned.segments()));
    EXPECT_EQ(sim::render_svg(c.drawing(), c.stats(), planned), text.str());
    EXPECT_NE(text.str().find("<g class=\"plan\""), std::string::npos);
}

TEST(SvgFile, ReportsAFolderThatIsNotThere) {
    const test::TempDir dir;
    const std::string path = dir.file("missing/plot.svg");
    std::string error;
    EXPECT_FALSE(sim::write_svg({}, {}, path, &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace

namespace {

// Frames as the program sends them.
wire::Frame motion(char command, int count) { return frames::encode(command, count, frames::motion_speed); }
wire::Frame free_frame() { return frames::encode(wire::carriage_free); }

// The frames of a short plot: travel, a pad outline, a staircase, a line
// that turns back on itself, a travel along X, and the same once more from
// the far end, so that strokes join and split in every way they can. It
// ends with a travel the way it starts, so that the next run of it carries
// that travel straight on.
std::vector<wire::Frame> mixed_plot() {
    std::vector<wire::Frame> frames = {motion('1', 40), free_frame(),    motion('4', 8), motion('2', 16),
                                       motion('3', 16), motion('1', 16), motion('4', 8)};
    for (int i = 0; i < 5; ++i) {
        frames.push_back(motion('4', 3));
        frames.push_back(motion('1', 2));
    }
    for (const auto& f :
         {motion('4', 10), motion('4', 10), motion('3', 5), motion('6', 1), motion('3', 30), motion('3', 4),
          motion('5', 1), motion('2', 7), motion('2', 7), motion('6', 1), motion('1', 3)})
        frames.push_back(f);
    return frames;
}

sim::Controller run_frames(const std::vector<wire::Frame>& frames, sim::Keep keep) {
    sim::Settings s;
    s.keep = keep;
    sim::Controller c(s);
    for (const auto& f : frames)
        for (std::uint8_t b : f) c.receive(b, 0);
    return c;
}

}  // namespace

// Kept as strokes, the drawing is the same picture as kept move by move:
// the same document, and the same steps covered.
TEST(Svg, StrokesKeptAsTheyComeDrawTheSamePicture) {
    const std::vector<wire::Frame> frames = mixed_plot();
    const sim::Controller moves = run_frames(frames, sim::Keep::every_move);
    const sim::Controller strokes = run_frames(frames, sim::Keep::strokes);
    // Straight runs were merged: fewer lines than moves.
    const sim::Strokes& kept = strokes.drawing().strokes;
    std::size_t lines = 0;
    kept.for_each([&](sim::Point, bool starts, bool) { lines += starts ? 0 : 1; });
    EXPECT_LT(lines, moves.drawing().segments.size());
    const std::string svg = sim::render_svg(strokes.drawing(), strokes.stats());
    EXPECT_EQ(svg, sim::render_svg(moves.drawing(), moves.stats()));
    EXPECT_EQ(steps_of_paths(paths_of(svg, "draw")), steps_of_segments(moves.drawing(), true));
    EXPECT_EQ(steps_of_paths(paths_of(svg, "travel")), steps_of_segments(moves.drawing(), false));
}

// Corners are kept as offsets from the one before; one too far for that
// (billions of steps away) is kept whole, and the picture is still exact.
TEST(Svg, FarCornersKeepTheirPlace) {
    constexpr std::int64_t far = 5'000'000'000;
    sim::Drawing d;
    d.segments = {{{0, 0}, {0, 10}, true},
                  {{0, 10}, {far, 10}, false},
                  {{far, 10}, {far, 30}, true},
                  {{far, 30}, {-far, 30}, true},
                  {{-far, 30}, {-far, 0}, false}};
    EXPECT_EQ(paths_of(sim::render_svg(d, {}), "draw"),
              (std::vector<Polyline>{{{0, 0}, {0, 10}}, {{far, 10}, {far, 30}, {-far, 30}}}));
    EXPECT_EQ(paths_of(sim::render_svg(d, {}), "travel"),
              (std::vector<Polyline>{{{0, 10}, {far, 10}}, {{-far, 30}, {-far, 0}}}));
}

// Each job starts a part of the drawing; only the latest kept_jobs parts
// stay, in either form, and the legend says how many went.
TEST(Svg, OnlyTheLatestJobsAreKept) {
    const std::vector<wire::Frame> job = mixed_plot();
    const std::size_t per_job = run_frames(job, sim::Keep::every_move).drawing().segments.size();
    struct Case {
        std::size_t jobs;
        std::uint64_t dropped;
    };
    for (sim::Keep keep : {sim::Keep::every_move, sim::Keep::strokes}) {
        for (const Case& c : {Case{1, 0}, Case{sim::kept_jobs, 0}, Case{sim::kept_jobs + 1, 1},
                              Case{sim::kept_jobs + 3, 3}}) {
            SCOPED_TRACE(testing::Message() << "keep " << static_cast<int>(keep) << ", jobs " << c.jobs);
            sim::Settings s;
            s.keep = keep;
            sim::Controller jobs(s);
            sim::Controller every_move;  // the same frames, nothing dropped
            for (std::size_t j = 0; j < c.jobs; ++j) {
                jobs.begin_job();
                for (const auto& f : job)
                    for (std::uint8_t b : f) {
                        jobs.receive(b, 0);
                        every_move.receive(b, 0);
                    }
            }
            // Each job plots the same figure from where the one before left
            // the pen: the kept moves are the last ones of the whole run.
            const std::vector<sim::Segment>& all = every_move.drawing().segments;
            sim::Drawing expected;
            const auto kept = static_cast<std::ptrdiff_t>(std::min(c.jobs, sim::kept_jobs) * per_job);
            expected.segments.assign(all.end() - kept, all.end());

            EXPECT_EQ(jobs.drawing().jobs_dropped, c.dropped);
            const std::string svg = sim::render_svg(jobs.drawing(), jobs.stats());
            EXPECT_EQ(svg.find("before them not shown") != std::string::npos, c.dropped > 0);
            EXPECT_EQ(steps_of_paths(paths_of(svg, "draw")), steps_of_segments(expected, true));
            EXPECT_EQ(steps_of_paths(paths_of(svg, "travel")), steps_of_segments(expected, false));
            if (keep == sim::Keep::every_move) {
                EXPECT_EQ(jobs.drawing().segments, expected.segments);
            }
        }
    }
}
