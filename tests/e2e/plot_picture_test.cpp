// The picture of the plot on a terminal larger than the screen, in tmux:
// while the demo board is plotted it shows braille strokes and a moving pen
// beside or below the screen, which stays as the program drew it; at the
// end it is the simulated plotter's drawing, as the renderer draws the
// SVG's strokes. On a terminal of 80x25 or 80x26 the bytes the terminal
// gets are those of a run with --no-view.
#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "e2e_support.h"
#include "pc/cp866.h"
#include "picture/view_frame.h"
#include "picture/view_layout.h"

namespace {

using e2e::lines_of;

// A pane's rows as characters, each row padded with blanks to `cols`.
std::vector<std::u32string> cells_of(const std::string& pane, int cols) {
    std::vector<std::u32string> rows;
    for (const std::string& line : lines_of(pane)) {
        std::u32string row;
        for (std::size_t i = 0; i < line.size();)
            row += pc::cp866_detail::decode_utf8(line.data(), line.size(), i);
        row.resize(static_cast<std::size_t>(std::max<int>(cols, static_cast<int>(row.size()))), U' ');
        rows.push_back(row);
    }
    return rows;
}

// Of a pane's characters, the rectangle of `cols` x `rows` at (col, row), as UTF-8 lines.
std::vector<std::string> region(const std::vector<std::u32string>& pane, int col, int row, int cols,
                                int rows) {
    std::vector<std::string> out;
    for (int r = row; r < row + rows; ++r) {
        std::string line;
        for (int c = col; c < col + cols; ++c) {
            const auto& cells = static_cast<std::size_t>(r) < pane.size() ? pane[static_cast<std::size_t>(r)]
                                                                          : std::u32string();
            pc::append_utf8(
                line, static_cast<std::size_t>(c) < cells.size() ? cells[static_cast<std::size_t>(c)] : U' ');
        }
        out.push_back(line);
    }
    return out;
}

bool is_braille(char32_t c) { return c > U'\u2800' && c <= U'\u28FF'; }

int braille_cells(const std::vector<std::u32string>& pane, const host::ViewArea& a) {
    int n = 0;
    for (int r = a.row; r < a.row + a.rows && static_cast<std::size_t>(r) < pane.size(); ++r)
        for (int c = a.col; c < a.col + a.cols; ++c)
            n += is_braille(pane[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    return n;
}

// The cells of a pane captured with its colours whose foreground is `colour`
// (0-15; bold lifts 0-7 to 8-15, as an eight-colour terminal shows them).
std::set<std::pair<int, int>> cells_in_colour(const std::string& pane, int colour) {
    std::set<std::pair<int, int>> found;
    int row = 0;
    for (const std::string& line : lines_of(pane)) {
        int col = 0, foreground = -1;
        bool bold = false;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\033' && i + 1 < line.size() && line[i + 1] == '[') {
                const std::size_t end = line.find('m', i);
                std::istringstream params(line.substr(i + 2, end - i - 2));
                std::vector<int> p;
                for (std::string n; std::getline(params, n, ';');) p.push_back(n.empty() ? 0 : std::stoi(n));
                if (p.empty()) p.push_back(0);
                for (std::size_t k = 0; k < p.size(); ++k) {
                    if (p[k] == 0)
                        foreground = -1, bold = false;
                    else if (p[k] == 1)
                        bold = true;
                    else if (p[k] == 22)
                        bold = false;
                    else if (p[k] >= 30 && p[k] <= 37)
                        foreground = p[k] - 30;
                    else if (p[k] >= 90 && p[k] <= 97)
                        foreground = p[k] - 90 + 8;
                    else if (p[k] == 39)
                        foreground = -1;
                    else if (p[k] == 38 && k + 2 < p.size() && p[k + 1] == 5)
                        foreground = p[k += 2];
                }
                i = end + 1;
                continue;
            }
            pc::cp866_detail::decode_utf8(line.data(), line.size(), i);
            const int shown = bold && foreground >= 0 && foreground < 8 ? foreground + 8 : foreground;
            if (shown == colour) found.insert({row, col});
            ++col;
        }
        ++row;
    }
    return found;
}

// The strokes of one group of the SVG ("draw" or "travel").
std::vector<host::ViewSegment> svg_segments(const std::string& svg, const std::string& group, host::Ink ink) {
    std::vector<host::ViewSegment> segments;
    const std::size_t begin = svg.find("<g class=\"" + group + "\"");
    if (begin == std::string::npos) return segments;
    const std::string body = svg.substr(begin, svg.find("</g>", begin) - begin);
    for (std::size_t at = body.find(" d=\""); at != std::string::npos; at = body.find(" d=\"", at + 1)) {
        const std::size_t from = at + 4;
        std::istringstream in(body.substr(from, body.find('"', from) - from));
        std::vector<sim::Point> points;
        for (std::string word; in >> word;) {
            if (word == "M" || word == "L") continue;
            long long y = 0;
            in >> y;
            points.push_back({std::stoll(word), y});
        }
        for (std::size_t i = 1; i < points.size(); ++i) segments.push_back({points[i - 1], points[i], ink});
    }
    return segments;
}

// The picture the renderer makes of the SVG's strokes in `area`, row by row.
std::vector<std::string> picture_of_svg(const std::string& svg, const host::ViewArea& area) {
    host::ViewDrawing drawing;
    drawing.segments = svg_segments(svg, "travel", host::Ink::travel);
    for (const host::ViewSegment& s : svg_segments(svg, "draw", host::Ink::drawn))
        drawing.segments.push_back(s);
    if (drawing.segments.empty()) return {};
    const host::CellGrid grid = host::frame_view(drawing, area.cols, area.rows, host::CellFont::braille);
    std::vector<std::string> rows;
    for (int row = 0; row < grid.rows; ++row) rows.push_back(host::row_text(grid, row));
    return rows;
}

const std::vector<std::string> to_test = {"Down", "Down", "Down", "Down", "Down",
                                          "Down", "Down", "Down", "Down", "Down"};
// The pen's ink, light red.
constexpr int pen_colour = 9;

struct Size {
    int cols;
    int rows;
};

class PlotPicture : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    }
    e2e::TempDir dir;
};

TEST_P(PlotPicture, FollowsTheJobBesideTheScreenAndEndsAsTheDrawing) {
    const Size size = GetParam();
    const std::optional<host::ViewArea> area = host::view_area(size.cols, size.rows);
    ASSERT_TRUE(area);
    std::ofstream(dir.file("four_pads.pdf")) << e2e::four_pads;
    const std::string command =
        "cd " + e2e::quote(dir.path().string()) + " && " + e2e::quote(e2e::plotter_bin) +
        " --simulate --step-rate 400 --svg plot.svg --board four_pads.pdf; echo EXIT=$?; sleep 600";
    e2e::Tmux tmux(size.cols, size.rows, command);
    ASSERT_TRUE(tmux.wait_text("simulated  frames 1  replies 0  time-outs 0  idle")) << tmux.capture();
    tmux.keys(to_test);
    const std::vector<std::string> screen = region(cells_of(tmux.capture(), size.cols), 0, 0, 80, 25);
    tmux.keys({"Enter"});

    // While it runs: strokes in the picture, the pen at more than one place,
    // the screen as it was, and the SVG written with the strokes still to come.
    std::set<std::pair<int, int>> pen_cells;
    int total = 0, frames = 0;
    bool screen_kept = true, svg_planned = false;
    ASSERT_TRUE(e2e::wait_for(
        [&] {
            const std::string pane = tmux.capture();
            const std::vector<std::u32string> cells = cells_of(pane, size.cols);
            screen_kept = screen_kept && region(cells, 0, 0, 80, 25) == screen;
            if (const std::size_t at = pane.find("frames "); at != std::string::npos)
                std::sscanf(pane.c_str() + at, "frames %d/%d", &frames, &total);
            if (braille_cells(cells, *area) == 0) return false;
            const std::set<std::pair<int, int>> pen = cells_in_colour(tmux.capture_colours(), pen_colour);
            if (pen.size() == 1) pen_cells.insert(*pen.begin());
            svg_planned = svg_planned || dir.read("plot.svg").find("<g class=\"plan\"") != std::string::npos;
            return pen_cells.size() >= 3 && total > 0 && svg_planned;
        },
        60'000))
        << tmux.capture();
    EXPECT_TRUE(screen_kept);
    EXPECT_LT(frames, total) << "the job ended before the picture was seen";
    for (const auto& [row, col] : pen_cells) {
        EXPECT_GE(row, area->row);
        EXPECT_GE(col, area->col);
        EXPECT_LT(row, area->row + area->rows);
        EXPECT_LT(col, area->col + area->cols);
    }

    // At the end (the job's frames, counted from its start): the
    // drawing the SVG holds, at the same scale, and still nothing of it on
    // the screen.
    ASSERT_TRUE(tmux.wait_text("simulated  frames " + std::to_string(total) + "  replies ", 120'000))
        << tmux.capture();
    std::vector<std::string> expected, shown;
    ASSERT_TRUE(e2e::wait_for(
        [&] {
            expected = picture_of_svg(dir.read("plot.svg"), *area);
            shown = region(cells_of(tmux.capture(), size.cols), area->col, area->row, area->cols, area->rows);
            return !expected.empty() && shown == expected;
        },
        5'000));
    EXPECT_EQ(shown, expected) << tmux.capture();
    const std::vector<std::u32string> cells = cells_of(tmux.capture(), size.cols);
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) EXPECT_FALSE(is_braille(cells[row][col])) << row << ", " << col;
}

// Below the screen (the larger room at 160x50 and 120x40) and beside it.
INSTANTIATE_TEST_SUITE_P(Sizes, PlotPicture, ::testing::Values(Size{160, 50}, Size{120, 40}, Size{130, 26}),
                         [](const auto& info) {
                             return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

// A jog draws too (as travel, the pen being up); a terminal shrunk below
// the room the picture needs shows none of it, and one grown again shows
// it laid out afresh in the new room.
TEST(PlotPictureResize, JogsDrawAndAResizeLaysThePictureOutAgain) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    e2e::TempDir dir;
    const std::string command = "cd " + e2e::quote(dir.path().string()) + " && " +
                                e2e::quote(e2e::plotter_bin) +
                                " --simulate --svg plot.svg; echo EXIT=$?; sleep 600";
    e2e::Tmux tmux(160, 50, command);
    ASSERT_TRUE(tmux.wait_text("simulated  frames 1  replies 0  time-outs 0  idle")) << tmux.capture();
    tmux.keys({"Down", "Down", "Down", "Down", "Enter", "Up", "Up", "Enter"});  // right, then forward
    ASSERT_TRUE(tmux.wait_text("frames 3  replies 2  time-outs 0  idle")) << tmux.capture();
    const auto shows = [&](int cols, int rows) {
        const host::ViewArea area = *host::view_area(cols, rows);
        std::vector<std::string> expected, shown;
        const bool same = e2e::wait_for(
            [&] {
                expected = picture_of_svg(dir.read("plot.svg"), area);
                shown = region(cells_of(tmux.capture(), cols), area.col, area.row, area.cols, area.rows);
                return !expected.empty() && shown == expected;
            },
            5'000);
        EXPECT_EQ(shown, expected) << tmux.capture();
        return same;
    };
    EXPECT_TRUE(shows(160, 50));

    tmux.resize(100, 26);
    ASSERT_TRUE(tmux.wait_text("frames 3  replies 2  time-outs 0  idle")) << tmux.capture();
    ASSERT_TRUE(e2e::wait_for([&] { return tmux.capture().find("steps") == std::string::npos; }, 5'000))
        << tmux.capture();
    for (const std::u32string& row : cells_of(tmux.capture(), 100))
        EXPECT_EQ(std::count_if(row.begin(), row.end(), is_braille), 0);

    tmux.resize(130, 30);
    EXPECT_TRUE(shows(130, 30));
}

// Everything the program writes to a pseudo-terminal of `cols` x `rows`
// until it ends.
std::string terminal_output(const std::vector<std::string>& args, int cols, int rows,
                            const std::string& dir) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        ::setenv("TERM", "xterm-256color", 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string out;
    char chunk[4096];
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 30'000) <= 0) break;
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) break;  // EIO once the program has closed its terminal
        out.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

// Without the picture, the SVG still gets the strokes still to come while
// the job runs, and is written as it goes.
TEST(PlotPictureOff, TheSvgStillHasTheStrokesToComeDuringTheJob) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    e2e::TempDir dir;
    std::ofstream(dir.file("four_pads.pdf")) << e2e::four_pads;
    const std::string command =
        "cd " + e2e::quote(dir.path().string()) + " && " + e2e::quote(e2e::plotter_bin) +
        " --simulate --no-view --step-rate 400 --svg plot.svg --board four_pads.pdf; echo EXIT=$?; sleep 600";
    e2e::Tmux tmux(140, 40, command);
    ASSERT_TRUE(tmux.wait_text("simulated  frames 1  replies 0  time-outs 0  idle")) << tmux.capture();
    tmux.keys(to_test);
    tmux.keys({"Enter"});
    ASSERT_TRUE(e2e::wait_for(
        [&] { return dir.read("plot.svg").find("<g class=\"plan\"") != std::string::npos; }, 60'000))
        << tmux.capture();
    // The job still runs after that (the row may lag by a quarter second).
    int frames = 0, total = 0;
    ASSERT_TRUE(e2e::wait_for([&] {
        const std::string pane = tmux.capture();
        const std::size_t at = pane.find("frames ");
        return at != std::string::npos &&
               std::sscanf(pane.c_str() + at, "frames %d/%d", &frames, &total) == 2;
    })) << tmux.capture();
    EXPECT_LT(frames, total) << "the job ended before the SVG had its plan";
    EXPECT_EQ(braille_cells(cells_of(tmux.capture(), 140), *host::view_area(140, 40)), 0) << tmux.capture();
}

// A jog, the demo board's job and the exit, on virtual time.
TEST(PlotPictureOff, TerminalsOfTheScreensSizeGetTheBytesOfARunWithoutIt) {
    e2e::TempDir dir;
    const std::string keys = "down,down,down,down,enter,down,down,down,down,down,down,enter,down,enter";
    const std::vector<std::string> run = {
        e2e::plotter_bin, "--simulate", "--fast", "--board", std::string(EXAMPLES_DIR) + "/demo.pdf",
        "--keys",         keys};
    std::vector<std::string> without = run;
    without.push_back("--no-view");
    for (const int rows : {25, 26}) {
        const std::string shown = terminal_output(run, 80, rows, dir.path().string());
        EXPECT_NE(shown.find("Главное меню"), std::string::npos) << rows;
        EXPECT_EQ(shown, terminal_output(without, 80, rows, dir.path().string())) << rows;
    }
}

}  // namespace
