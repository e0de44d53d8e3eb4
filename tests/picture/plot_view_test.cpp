// The picture of the plot: small drawings and the exact cells they give, in
// braille and in half blocks, with their inks; and the frame and scale
// around a drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "picture/plot_view.h"
#include "picture/view_frame.h"

namespace {

using host::CellFont;
using host::Ink;
using host::ViewDrawing;
using host::ViewSegment;

ViewSegment drawn(sim::Point a, sim::Point b) { return {a, b, Ink::drawn}; }

// A closed outline through `corners`, back to the first.
std::vector<ViewSegment> outline(const std::vector<sim::Point>& corners) {
    std::vector<ViewSegment> out;
    for (std::size_t i = 0; i < corners.size(); ++i)
        out.push_back(drawn(corners[i], corners[(i + 1) % corners.size()]));
    return out;
}

struct RenderCase {
    const char* what;
    ViewDrawing drawing;
    CellFont font;
    int cols;
    int rows;
    std::vector<std::string> text;  // expected rows, UTF-8
    std::vector<std::string> inks;  // expected inks, as host::ink_text letters
};

void expect_picture(const host::CellGrid& grid, const std::vector<std::string>& text,
                    const std::vector<std::string>& inks, const char* what) {
    std::vector<std::string> got_text, got_inks;
    for (int row = 0; row < grid.rows; ++row) {
        got_text.push_back(host::row_text(grid, row));
        got_inks.push_back(host::ink_text(grid, row));
    }
    EXPECT_EQ(got_text, text) << what;
    EXPECT_EQ(got_inks, inks) << what;
}

// The table's drawings are built by calls: GCC 12 at -O3 takes vectors
// written in place inside the table for uninitialized.
ViewDrawing picture(std::vector<ViewSegment> segments, std::optional<sim::Point> pen) {
    return ViewDrawing{std::move(segments), pen};
}

ViewDrawing just(const ViewSegment& segment) { return picture({segment}, std::nullopt); }

TEST(PlotView, SmallDrawingsGiveExactCells) {
    const RenderCase cases[] = {
        {"a dot sits in the middle", just(drawn({5, 5}, {5, 5})), CellFont::braille, 2, 1, {"⠐ "}, {"d "}},
        {"a horizontal line spans the width, centred in height",
         just(drawn({0, 0}, {100, 0})),
         CellFont::braille,
         3,
         1,
         {"⠒⠒⠒"},
         {"ddd"}},
        {"a vertical line spans the height, centred in width",
         just(drawn({0, 0}, {0, 100})),
         CellFont::braille,
         2,
         2,
         {"⢸ ", "⢸ "},
         {"d ", "d "}},
        {"a diagonal rises to the right: +Y is up",
         just(drawn({0, 0}, {30, 30})),
         CellFont::braille,
         2,
         1,
         {"⡠⠊"},
         {"dd"}},
        {"a square pad is a closed outline",
         picture(outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {}),
         CellFont::braille,
         2,
         1,
         {"⣏⣹"},
         {"dd"}},
        {"wider than tall keeps its aspect and is centred",
         picture(outline({{0, 0}, {40, 0}, {40, 10}, {0, 10}}), {}),
         CellFont::braille,
         4,
         2,
         {"⡤⠤⠤⢤", "⠉⠉⠉⠉"},
         {"dddd", "dddd"}},
        {"the strongest ink of a cell's dots wins: drawn over planned over travel",
         picture({{{0, 0}, {30, 0}, Ink::travel}, {{10, 0}, {20, 0}, Ink::planned}, drawn({0, 0}, {5, 0})},
                 {}),
         CellFont::braille,
         4,
         1,
         {"⠒⠒⠒⠒"},
         {"dppt"}},
        {"the pen's mark is stronger than any stroke",
         picture({{{0, 0}, {30, 0}, Ink::travel}, {{10, 0}, {20, 0}, Ink::planned}, drawn({0, 0}, {5, 0})},
                 {{30, 0}}),
         CellFont::braille,
         4,
         1,
         {"⠒⠒⠒⠒"},
         {"dppP"}},
        {"a pen alone is a dot", picture({}, {{-7, 3}}), CellFont::braille, 1, 1, {"⠂"}, {"P"}},
        {"nothing drawn leaves the cells blank", picture({}, {}), CellFont::braille, 2, 1, {"  "}, {"  "}},
        {"half blocks: a horizontal line in the upper halves",
         just(drawn({0, 0}, {100, 0})),
         CellFont::half_blocks,
         3,
         1,
         {"▀▀▀"},
         {"ddd"}},
        {"half blocks: a vertical line in full blocks",
         just(drawn({0, 0}, {0, 100})),
         CellFont::half_blocks,
         3,
         2,
         {" █ ", " █ "},
         {" d ", " d "}},
        {"half blocks: wider than tall",
         picture(outline({{0, 0}, {40, 0}, {40, 10}, {0, 10}}), {}),
         CellFont::half_blocks,
         8,
         2,
         {"█▀▀▀▀▀▀█", "▀▀▀▀▀▀▀▀"},
         {"dddddddd", "dddddddd"}},
    };
    for (const RenderCase& c : cases)
        expect_picture(host::render_plot(c.drawing, c.cols, c.rows, c.font).grid, c.text, c.inks, c.what);
}

// Where inks meet, on one dot or in one cell, the stronger shows whatever
// came first; from the weakest: travel, strokes still to come, drawn ones,
// the pen's mark. So a drawn stroke under travel stays drawn. Each ink here is
// a single dot (the pen's is its mark), and every pair is tried in both
// orders: on the same dot, drawn one after the other; in one cell, the
// first on its top dot, the second on its bottom one.
// An ink as host::ink_text writes it.
std::string letter(Ink ink) { return std::string(1, " tpdPf"[static_cast<int>(ink)]); }

TEST(PlotView, StrongerInkShowsWhereInksMeetInEitherOrder) {
    const Ink inks[] = {Ink::travel, Ink::planned, Ink::drawn, Ink::pen};
    struct Meeting {
        const char* where;
        sim::Point first, second;
        const char* braille;
        const char* half_blocks;
    };
    const Meeting meetings[] = {
        {"on one dot", {0, 0}, {0, 0}, "⠂", "▀"},
        {"in one cell", {0, 10}, {0, 0}, "⡁", "█"},
    };
    for (const Meeting& m : meetings)
        for (const Ink first : inks)
            for (const Ink second : inks) {
                if (first == second) continue;
                ViewDrawing drawing;
                for (const auto& [ink, at] : {std::pair{first, m.first}, std::pair{second, m.second}}) {
                    if (ink == Ink::pen) {
                        drawing.pen = at;
                    } else {
                        drawing.segments.push_back({at, at, ink});
                    }
                }
                const std::string stronger = letter(std::max(first, second));
                SCOPED_TRACE(std::string(m.where) + ": " + letter(first) + " then " + letter(second));
                expect_picture(host::render_plot(drawing, 1, 1, CellFont::braille).grid, {m.braille},
                               {stronger}, "braille");
                expect_picture(host::render_plot(drawing, 1, 1, CellFont::half_blocks).grid, {m.half_blocks},
                               {stronger}, "half blocks");
            }
}

TEST(PlotView, FrameHoldsTheDrawingWithTheScaleAndExtentUnderIt) {
    const ViewDrawing line{{drawn({0, 0}, {1000, 0})}, {}};
    const std::string inner_blank(38, ' ');
    std::string dashes, strokes;
    for (int i = 0; i < 38; ++i) {
        dashes += "─";
        strokes += "⠒";
    }
    expect_picture(host::frame_view(line, 40, 6, CellFont::braille),
                   {"┌" + dashes + "┐", "│" + inner_blank + "│", "│" + strokes + "│", "│" + inner_blank + "│",
                    "└" + dashes + "┘", "├──────┤ 200 steps        1000 × 0 steps"},
                   {"f" + std::string(38, 'f') + "f", "f" + inner_blank + "f",
                    "f" + std::string(38, 'd') + "f", "f" + inner_blank + "f", std::string(40, 'f'),
                    std::string(18, 'f') + std::string(8, ' ') + std::string(14, 'f')},
                   "a line in a frame");
}

TEST(PlotView, ScaleBarIsTheLongestRoundLengthThatFits) {
    // 75 dots for 1000 steps: 200 steps are 15 dots, 8 cells (to the nearest).
    const host::PlotScale s{{0, 0}, {1000, 0}, 75, 1000, 0, 0};
    EXPECT_EQ(host::scale_bar(s, CellFont::braille, 12), (host::ScaleBar{8, 200}));
    EXPECT_EQ(host::scale_bar(s, CellFont::braille, 7), (host::ScaleBar{4, 100}));
    EXPECT_EQ(host::scale_bar(s, CellFont::half_blocks, 12), (host::ScaleBar{8, 100}));
    EXPECT_EQ(host::scale_bar(s, CellFont::braille, 1), std::nullopt);
    const host::PlotScale point{{3, 4}, {3, 4}, 1, 1, 0, 0};
    EXPECT_EQ(host::scale_bar(point, CellFont::braille, 40), std::nullopt);
    EXPECT_EQ(host::scale_bar_text({8, 200}), "├──────┤ 200 steps");
    EXPECT_EQ(host::extent_text({{-5, 10}, {12340, 6799}, 1, 1, 0, 0}), "12345 × 6789 steps");
}

TEST(PlotView, FrameTooSmallForACellIsBlank) {
    const ViewDrawing line{{drawn({0, 0}, {1000, 0})}, {}};
    const host::CellGrid grid = host::frame_view(line, 2, 10, CellFont::braille);
    EXPECT_EQ(host::row_text(grid, 0), "  ");
}

}  // namespace
