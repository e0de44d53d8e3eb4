// What the simulated plotter draws for the operator's commands and for the
// whole plot job, read back from the SVG file the program writes, together
// with the logs and the trace of the same run.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "pc/cp866.h"

namespace {

using e2e::lines_of;

using Point = std::pair<int, int>;
using Edge = std::pair<Point, Point>;  // one step along one axis, ends ordered

std::string keys_for(std::initializer_list<std::pair<const char*, int>> presses) {
    std::string keys;
    for (auto [key, times] : presses)
        for (int i = 0; i < times; ++i) keys.append(keys.empty() ? "" : ",").append(key);
    return keys;
}

std::vector<std::string> run_args(const std::string& keys) {
    return {e2e::plotter_bin, "--simulate", "--fast", "--headless", "--keys", keys,
            "--trace",        "trace.txt",  "--svg",  "plot.svg"};
}

void add_run(std::set<Edge>& edges, Point from, Point to) {
    ASSERT_TRUE(from.first == to.first || from.second == to.second) << "the plotter moves one axis at a time";
    while (from != to) {
        Point next = from;
        if (from.first != to.first)
            next.first += from.first < to.first ? 1 : -1;
        else
            next.second += from.second < to.second ? 1 : -1;
        edges.insert(std::minmax(from, next));
        from = next;
    }
}

// The unit steps covered by the paths of one group ("draw" or "travel").
std::set<Edge> svg_edges(const std::string& svg, const std::string& group) {
    std::set<Edge> edges;
    const std::string open = "<g class=\"" + group + "\">";
    const std::size_t begin = svg.find(open);
    if (begin == std::string::npos) return edges;
    const std::size_t end = svg.find("</g>", begin);
    const std::string body = svg.substr(begin, end - begin);
    const std::string mark = "d=\"M ";
    for (std::size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at + 1)) {
        std::string data = body.substr(at + mark.size(), body.find('"', at + mark.size()) - at - mark.size());
        for (char& c : data)
            if (c == 'L') c = ' ';
        std::istringstream in(data);
        std::vector<Point> points;
        for (double x, y; in >> x >> y;) points.emplace_back(static_cast<int>(x), static_cast<int>(y));
        for (std::size_t i = 1; i < points.size(); ++i) add_run(edges, points[i - 1], points[i]);
    }
    return edges;
}

std::set<Edge> polyline(std::initializer_list<Point> points) {
    std::set<Edge> edges;
    const Point* prev = nullptr;
    for (const Point& p : points) {
        if (prev) add_run(edges, *prev, p);
        prev = &p;
    }
    return edges;
}

bool contains_all(const std::set<Edge>& set, const std::set<Edge>& part) {
    for (const Edge& e : part)
        if (!set.count(e)) return false;
    return true;
}

// Right, forward, free (pen on the paper), right again, "Go to 0", exit.
TEST(Drawing, JogsDrawOnlyWithThePenOnThePaper) {
    e2e::TempDir dir;
    const std::string keys = keys_for({{"down", 4},
                                       {"enter", 1},  // carriage right
                                       {"up", 2},
                                       {"enter", 1},  // rails forward
                                       {"down", 6},
                                       {"enter", 1},  // carriage free
                                       {"up", 4},
                                       {"enter", 1},  // carriage right
                                       {"down", 5},
                                       {"enter", 1},  // go to 0
                                       {"down", 2},
                                       {"enter", 1}});  // exit
    const e2e::Finished f = e2e::run(run_args(keys), dir.path());
    ASSERT_EQ(f.exit_code, 0) << f.err;
    const std::string svg = dir.read("plot.svg");
    EXPECT_EQ(svg_edges(svg, "draw"), polyline({{40, 40}, {80, 40}}));
    std::set<Edge> travel = polyline({{0, 0}, {40, 0}, {40, 40}});
    for (const Edge& e : polyline({{80, 40}, {80, 0}, {0, 0}})) travel.insert(e);
    EXPECT_EQ(svg_edges(svg, "travel"), travel);
    EXPECT_NE(f.err.find("drawn 40 steps, travel 200 steps"), std::string::npos) << f.err;
}

// "test" on the demo board, then "Выход": the logs, the trace from the start
// frame through the job's frames to the exit frame, and the drawing of the
// pads, the outline and the solder-side traces.
TEST(Drawing, PlotJobOnTheDemoBoardDrawsPadsOutlineAndTraces) {
    e2e::TempDir dir;
    std::vector<std::string> argv =
        run_args(keys_for({{"down", 10}, {"enter", 1}, {"down", 1}, {"enter", 1}}));
    argv.insert(argv.end(), {"--board", std::string(EXAMPLES_DIR) + "/demo.pdf"});
    const e2e::Finished f = e2e::run(argv, dir.path());
    ASSERT_EQ(f.exit_code, 0) << f.err;

    const std::string pads_log = dir.read("p_pars_2.log");
    EXPECT_EQ(pads_log.rfind("component [R0805]\r\npin [-40 0]\r\npin [40 0]\r\n", 0), 0u);
    EXPECT_NE(pads_log.find("X>260 Y>541 \r\n"), std::string::npos);
    const std::string nets_log = dir.read("p_parser.log");
    using pc::operator""_cp866;
    EXPECT_NE(nets_log.find(std::string("размеры пп\r\n{200 1200 3000 2800}\r\n\r\n"_cp866)),
              std::string::npos);
    const std::string count_line = "\r\nобщее количество проводников (net): 13\r\n"_cp866;
    EXPECT_EQ(nets_log.substr(nets_log.size() - count_line.size()), count_line);

    const std::vector<std::string> trace = lines_of(dir.read("trace.txt"));
    ASSERT_GT(trace.size(), 2u);
    EXPECT_EQ(trace.front(), "0 > 41 5A 30 01 00 00 00 00 00 00 00 00 00 00 CC  # start");
    EXPECT_NE(trace.back().find("> 41 5A 30 00 00 00 00 00 00 00 00 00 00 00 CB  # stop"), std::string::npos);
    const e2e::Record lines = e2e::trace_lines(dir.read("trace.txt"));
    for (const e2e::RecordLine& line : lines)
        EXPECT_NE(line.kind, e2e::RecordLine::Kind::note) << line.time << " ! " << line.text;
    const std::vector<std::string> commands = e2e::decodings(lines);  // the frames sent, in order
    const std::vector<std::string> first_pad = {"carriage_up 10 speed 80",
                                                "rails_forward 541 speed 80",
                                                "carriage_right 260 speed 80",
                                                "rails_forward 8 speed 80",
                                                "carriage_free",
                                                "carriage_right 8 speed 80",
                                                "rails_back 16 speed 80",
                                                "carriage_left 16 speed 80",
                                                "rails_forward 16 speed 80",
                                                "carriage_right 8 speed 80"};
    ASSERT_GT(commands.size(), first_pad.size() + 1);
    EXPECT_EQ(std::vector<std::string>(commands.begin() + 1, commands.begin() + 1 + first_pad.size()),
              first_pad);

    const std::set<Edge> drawn = svg_edges(dir.read("plot.svg"), "draw");
    // The first pad, 16 steps square around R1's first pin at (260, 541).
    EXPECT_TRUE(contains_all(
        drawn, polyline({{260, 549}, {268, 549}, {268, 533}, {252, 533}, {252, 549}, {260, 549}})));
    // The outline, from the board units 200 1200 3000 2800.
    EXPECT_TRUE(contains_all(drawn, polyline({{55, 325}, {811, 325}, {811, 757}, {55, 757}, {55, 325}})));
    // The first solder wire of VCC: 400 1750, 600 1750, 600 2000, 960 2000.
    EXPECT_TRUE(contains_all(drawn, polyline({{109, 473}, {163, 473}, {163, 541}, {260, 541}})));
    // The component-side wire of SIG2 is not drawn: 2050 2450 to 2350 2450.
    EXPECT_FALSE(contains_all(drawn, polyline({{554, 662}, {635, 662}})));
}

}  // namespace
