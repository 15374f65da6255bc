/*
 * Checks lines, circles, ellipses, filled rectangles and the clearing block by the exact SetPixel
 * calls they make and by the pixels those leave on a surface. A test builds a Canvas, which aims
 * ps1 at a fresh surface and empties the plot log, then sets col where the colour matters, draws,
 * and reads the log or the surface. The log keeps order and repeats, which the surface cannot
 * show, so it serves for sequences and double plots. Surface checks cover drawing modes, where a
 * pixel plotted twice under XOR returns to its old colour.
 */
#include "draw/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "canvas.h"

namespace {

using Pts = std::vector<Pt>;

// The offsets (xk, yk) of the steps of a circle or ellipse, read from the first point of each
// group of `per` points around (x0, y0).
Pts steps(int per, int x0, int y0) {
    // Relies on each group starting with the unmirrored point (+xk, +yk). An incomplete last group
    // would still yield an entry, so the tables of expected steps are paired with a check of the
    // log's full size.
    Pts out;
    const std::vector<Plot>& log = plot_log();
    for (std::size_t i = 0; i < log.size(); i += per)
        out.push_back({log[i].x - x0, log[i].y - y0});
    return out;
}

// Colour and order are dropped, so two drawings of the same line from opposite ends compare equal,
// while a position plotted twice still shows as a count of 2.
std::map<std::pair<int, int>, int> multiplicities() {
    std::map<std::pair<int, int>, int> m;
    for (const Plot& p : plot_log())
        ++m[{p.x, p.y}];
    return m;
}

struct LineCase {
    int x1, y1, x2, y2;
    Pts expected;
};

// Expected points are in plotting order, which runs from the left end, or from the top end of a
// steep line, whichever way the arguments go. That is why swapped endpoints share one list. A line
// from a point to itself plots nothing.
TEST(Drawline, PlotsTheseSequences) {
    const std::vector<LineCase> cases = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {2, 5, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {0, 0, 4, -2, {{0, 0}, {1, -1}, {2, -1}, {3, -2}, {4, -2}}},
        // exactly 45 degrees: the run is shifted one row along the minor direction
        {0, 0, 3, 3, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {3, 3, 0, 0, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {0, 0, -3, 3, {{-3, 2}, {-2, 1}, {-1, 0}, {0, -1}}},
        {4, 0, 1, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {2, 5, 2, 1, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {7, 7, 8, 8, {{7, 8}, {8, 9}}},
        {7, 7, 7, 7, {}},
    };
    for (const LineCase& c : cases) {
        // A new canvas per case empties the log. One pixel of surface is enough, because calls are
        // logged before they reach the surface, whatever their coordinates.
        Canvas canvas(1, 1);
        col = 0x0A0B0C;
        drawline(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(plotted(), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
        for (const Plot& p : plot_log())
            EXPECT_EQ(p.c, 0x0A0B0Cu);
    }
}

TEST(Drawline, EveryPixelOnceAndTheSameSetForBothDirections) {
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> coord(-40, 40);
    for (int i = 0; i < 300; ++i) {
        const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        Canvas canvas(1, 1);
        drawline(x1, y1, x2, y2);
        const auto forward = multiplicities();
        const std::size_t n = plot_log().size();
        // Both directions use the same canvas, so the log has to be emptied by hand or the second
        // count would include the first line.
        plot_log().clear();
        drawline(x2, y2, x1, y1);
        EXPECT_EQ(multiplicities(), forward);
        for (const auto& [pt, count] : forward)
            EXPECT_EQ(count, 1);
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        // One pixel per step of the longer axis plus the starting one: (0,0) to (5,2) gives 5 + 1
        // = 6. Identical endpoints give 0, not 1.
        EXPECT_EQ(n, x1 == x2 && y1 == y2 ? 0u : static_cast<std::size_t>(std::max(dx, dy) + 1));
    }
}

// Walked from the left (or the top) end, pixel k of a line of major length d and minor length
// m lies floor((k + 1) * m / d) steps along the minor axis, for random lines in a small range,
// in a window's range, and of a window's size anywhere in the coordinate range.
TEST(Drawline, PixelKLiesAtTheClosedFormOffset) {
    std::mt19937 rng(11);
    for (int range : {30, 3000, 2000000000}) {
        std::uniform_int_distribution<int> coord(-range / 2, range / 2);
        for (int i = 0; i < 200; ++i) {
            int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
            // Endpoints drawn freely from the widest range could be two billion pixels apart.
            // Keeping the second within 699 of the first on each axis bounds the log at 700
            // entries while the coordinates stay huge.
            if (range > 3000) {
                x2 = x1 + coord(rng) % 700;
                y2 = y1 + coord(rng) % 700;
            }
            Canvas canvas(1, 1);
            drawline(x1, y1, x2, y2);
            // A tie counts as x-major, so a 45 degree line is walked by columns and its shift
            // falls on y.
            const bool ymajor =
                std::llabs(std::int64_t{y2} - y1) > std::llabs(std::int64_t{x2} - x1);
            // Puts the endpoints in the order drawline walks them, so that index k in the log and
            // k in the formula mean the same pixel.
            if (ymajor ? y1 > y2 : x1 > x2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            const std::int64_t major1 = ymajor ? y1 : x1, minor1 = ymajor ? x1 : y1;
            const std::int64_t d = (ymajor ? y2 : x2) - major1;
            const std::int64_t m = std::llabs(std::int64_t{ymajor ? x2 - x1 : y2 - y1});
            const int step = (ymajor ? x1 > x2 : y1 > y2) ? -1 : 1;
            const Pts& got = plotted();
            // Has to stop the test on a mismatch: it also guarantees that the loop below does not
            // run when d is 0, where the formula would divide by zero.
            ASSERT_EQ(got.size(), d == 0 ? 0u : static_cast<std::size_t>(d + 1));
            for (std::int64_t k = 0; k < static_cast<std::int64_t>(got.size()); ++k) {
                // The sign is applied after the division, so rounding goes toward the starting row
                // for both directions. For (0,0) to (4,-2), d = 4 and m = 2: k = 0 gives 2/4 = 0
                // and y = 0, k = 1 gives 4/4 = 1 and y = -1, k = 3 gives 8/4 = 2 and y = -2.
                const std::int64_t minor = minor1 + step * ((k + 1) * m / d);
                const Pt want = ymajor ? Pt{static_cast<int>(minor), static_cast<int>(major1 + k)}
                                       : Pt{static_cast<int>(major1 + k), static_cast<int>(minor)};
                ASSERT_EQ(got[k], want)
                    << x1 << "," << y1 << " - " << x2 << "," << y2 << " k " << k;
            }
        }
    }
}

TEST(Drawline, HalvesCalledDirectlyWithTheOtherMajorAxisStillFinish) {
    Canvas canvas(1, 1);
    drawxline(5, 5, 5, 9); // dx = 0: one column, one step
    drawyline(2, 3, 8, 3); // dy = 0: one row, one step
    drawxline(0, 0, 2, 7); // steep: at most one row per column
    // The log holds the three calls one after another: one point, one point, then three. The steep
    // call ends at (2,3), well short of its endpoint (2,7), since it moves down only one row for
    // each column.
    EXPECT_EQ(plotted(), (Pts{{5, 6}, {3, 3}, {0, 1}, {1, 2}, {2, 3}}));
}

// The lit diagonal is y = x + 1, from (0,1) to (3,4), so neither endpoint passed to drawline is
// itself lit.
TEST(Drawline, FortyFiveDegreeRunShowsOnTheSurface) {
    Canvas canvas(5, 5);
    col = RGB(255, 255, 255);
    drawline(0, 0, 3, 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(canvas.surface.at(x, y), y == x + 1 ? 0xFFFFFFu : 0u) << x << "," << y;
}

TEST(Drawcircle, OctantsOfThisAlgorithm) {
    struct Case {
        int r;
        Pts octant;
    };
    for (const Case& c : std::vector<Case>{
             {5, {{0, 5}, {1, 5}, {2, 4}, {3, 4}}},
             {10, {{0, 10}, {1, 10}, {2, 10}, {3, 9}, {4, 9}, {5, 9}, {6, 8}, {7, 7}}},
             {1, {{0, 1}}},
         }) {
        Canvas canvas(1, 1);
        drawcircle(20, 30, c.r);
        // Compares one octant only; the size check after it rules out extra or missing mirrored
        // points.
        EXPECT_EQ(steps(8, 20, 30), c.octant) << "r = " << c.r;
        EXPECT_EQ(plot_log().size(), 8 * c.octant.size());
    }
}

TEST(Drawcircle, EightPointsPerStepInThisOrder) {
    Canvas canvas(1, 1);
    drawcircle(0, 0, 5);
    const Pts all = plotted();
    ASSERT_EQ(all.size(), 32u);
    // At the first step xk is 0, so mirroring in x changes nothing and the eight points are four
    // positions plotted twice. The third step, starting at index 16, is (2,4) and gives eight
    // different positions. Code that reads only the first point of a group depends on this order.
    EXPECT_EQ(Pts(all.begin(), all.begin() + 8),
              (Pts{{0, 5}, {0, 5}, {0, -5}, {0, -5}, {5, 0}, {5, 0}, {-5, 0}, {-5, 0}}));
    EXPECT_EQ(Pts(all.begin() + 16, all.begin() + 24),
              (Pts{{2, 4}, {-2, 4}, {2, -4}, {-2, -4}, {4, 2}, {4, -2}, {-4, 2}, {-4, -2}}));
}

TEST(Drawcircle, XorRevealsDoublePlottedPoints) {
    constexpr win::Pixel bg = 0x204060;
    {
        // Axis points are plotted twice and keep their colour; the rest of the outline flips.
        Canvas canvas(41, 41, bg);
        SetROP2(canvas.hdc(), R2_XORPEN);
        col = 0x0000FF;
        drawcircle(20, 20, 10);
        for (const Pt p : Pts{{20, 30}, {20, 10}, {30, 20}, {10, 20}})
            EXPECT_EQ(canvas.surface.at(p.x, p.y), bg) << p;
        // Offset (1,10) is neither on an axis nor on the diagonal, so it is plotted once and
        // flips. The red of col, in the low byte of a COLORREF, appears in the high byte of a
        // surface pixel.
        EXPECT_EQ(canvas.surface.at(21, 30), bg ^ 0xFF0000u);
        EXPECT_EQ(canvas.surface.at(27, 27), bg); // xk == yk: plotted twice as well
    }
    {
        // Radius 0: the centre eight times, visible in copy mode, unchanged in XOR mode.
        Canvas canvas(3, 3, bg);
        col = 0x0000FF;
        drawcircle(1, 1, 0);
        EXPECT_EQ(plotted(), Pts(8, Pt{1, 1}));
        EXPECT_EQ(canvas.surface.at(1, 1), 0xFF0000u);
        // The copy-mode circle left the centre red. It is reset to the background so that the XOR
        // check starts from a known value; eight XORs of the same colour then cancel.
        canvas.surface.plot(1, 1, bg, win::Mix::Copy);
        SetROP2(canvas.hdc(), R2_XORPEN);
        drawcircle(1, 1, 0);
        EXPECT_EQ(canvas.surface.at(1, 1), bg);
    }
}

TEST(Drawellipse, QuartersAndMultiplicities) {
    struct Case {
        int rx, ry;
        Pts quarter;
    };
    for (const Case& c : std::vector<Case>{
             {8,
              5,
              {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 4}, {5, 4}, {6, 3}, {7, 2}, {7, 1}, {7, 0}}},
             {2, 4, {{0, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}},
             {3, 0, {{0, 0}}},
             {0, 3, {{0, 3}, {1, 2}, {1, 1}, {1, 0}}},
             {0, 0, {}},
         }) {
        Canvas canvas(1, 1);
        drawellipse(0, 0, c.rx, c.ry);
        // Four points per step here, against eight for a circle, because a quarter cannot be
        // mirrored across the diagonal when the half axes differ.
        EXPECT_EQ(steps(4, 0, 0), c.quarter) << c.rx << " x " << c.ry;
        EXPECT_EQ(plot_log().size(), 4 * c.quarter.size());
    }
    // rx = 0: two short columns beside the centre line, not a vertical line.
    Canvas canvas(1, 1);
    drawellipse(0, 0, 0, 3);
    const std::map<std::pair<int, int>, int> expected = {
        {{0, 3}, 2}, {{0, -3}, 2}, {{1, 2}, 1},  {{-1, 2}, 1},  {{1, -2}, 1}, {{-1, -2}, 1},
        {{1, 1}, 1}, {{-1, 1}, 1}, {{1, -1}, 1}, {{-1, -1}, 1}, {{1, 0}, 2},  {{-1, 0}, 2}};
    // Counts of 2 sit on the axes, where a mirrored point falls on itself. The four steps give 16
    // plots on 12 positions.
    EXPECT_EQ(multiplicities(), expected);
}

TEST(Drawellipse, WidestRowOfALargeCircleFallsOneColumnShort) {
    Canvas canvas(1, 1);
    drawellipse(0, 0, 100, 100);
    int widest = 0;
    for (const Plot& p : plot_log())
        widest = std::max(widest, p.x);
    EXPECT_EQ(widest, 99);
    EXPECT_EQ(plot_log().front(), (Plot{0, 100, col}));
}

TEST(Drawellipse, XorLeavesAxisPointsAndSurfaceTwiceRestoresIt) {
    constexpr win::Pixel bg = 0x112233;
    Canvas canvas(25, 15, bg);
    SetROP2(canvas.hdc(), R2_XORPEN);
    col = 0xFFFFFF;
    drawellipse(12, 7, 8, 5);
    EXPECT_EQ(canvas.surface.at(12, 12), bg); // (0, 5): plotted twice
    EXPECT_EQ(canvas.surface.at(13, 12), bg ^ 0xFFFFFFu);
    EXPECT_EQ(canvas.surface.at(19, 7), bg); // (7, 0): plotted twice
    EXPECT_EQ(canvas.surface.at(20, 7), bg); // rx = 8 falls one column short
    drawellipse(12, 7, 8, 5);
    // Each position is plotted equally often in both drawings, so its total is even and XOR
    // cancels, including on the axis points that a single drawing leaves unchanged.
    EXPECT_EQ(canvas.pixels(), std::vector<win::Pixel>(25 * 15, bg));
}

// The steps of the ellipse as they are usually written: two accumulators p1k and p2k in
// double precision, compared with each other. The drawing code carries their difference
// instead; both must plot the same points wherever the doubles are exact.
Pts reference_ellipse_quarter(std::int64_t rx, std::int64_t ry) {
    Pts out;
    const std::int64_t r2x = rx * rx, r2y = ry * ry;
    double p1k = static_cast<double>(r2x * ry), p2k = static_cast<double>(r2y + r2x / 4);
    // Throughout, ykr2x equals yk * r2x and xkr2y equals xk * r2y; both are updated by addition
    // whenever yk or xk moves, and the accumulators use the updated values.
    double ykr2x = static_cast<double>(ry * r2x), xkr2y = 0;
    std::int64_t xk = 0, yk = ry;
    // The flat part of the quarter: each pass moves one column and sometimes one row down. For 2 x
    // 4, p1k = 16 and p2k = 17, so after (0,4) the row drops to 3. Then ykr2x = 12 is below xkr2y
    // = 16 and the loop ends after one step.
    while (ykr2x >= xkr2y) {
        out.push_back({static_cast<int>(xk), static_cast<int>(yk)});
        if (p2k >= p1k) {
            ykr2x -= r2x;
            yk -= 1;
            p1k += 2 * ykr2x;
        }
        xk += 1;
        xkr2y += r2y;
        p2k += 2 * xkr2y + r2y;
    }
    // The steep part: each pass moves one row down and sometimes one column out, ending after row
    // 0. Continuing 2 x 4, p2k stays above p1k = 40, so x remains 1 through (1,3), (1,2), (1,1)
    // and (1,0).
    while (yk >= 0) {
        out.push_back({static_cast<int>(xk), static_cast<int>(yk)});
        if (p2k < p1k) {
            xkr2y += r2y;
            xk += 1;
            p1k -= 2 * xkr2y;
        }
        yk -= 1;
        ykr2x -= r2x;
        p2k += r2x - 2 * ykr2x;
    }
    return out;
}

TEST(Drawellipse, MatchesTheTwoAccumulatorFormPastTheThirtyTwoBitRange) {
    // The cube of 1290 is 2146689000, just inside a signed 32-bit integer, while 4000 cubed is
    // 64000000000, far outside. Both remain well below 2^53, up to which a double holds integers
    // exactly, so the reference can be compared point for point.
    for (const auto& [rx, ry] : std::vector<std::pair<int, int>>{{1, 1},
                                                                 {5, 17},
                                                                 {17, 5},
                                                                 {640, 350},
                                                                 {1290, 1290},
                                                                 {2000, 537},
                                                                 {3000, 17},
                                                                 {17, 3000},
                                                                 {4000, 4000},
                                                                 {1, 4000}}) {
        Canvas canvas(1, 1);
        drawellipse(0, 0, rx, ry);
        EXPECT_EQ(steps(4, 0, 0), reference_ellipse_quarter(rx, ry)) << rx << " x " << ry;
    }
}

TEST(Drawellipse, HugeHalfAxesFinishOnTheOutline) {
    for (const auto& [rx, ry] : std::vector<std::pair<int, int>>{
             {65535, 65535}, {65535, 1}, {1, 65535}, {65535, 40000}, {65535, 0}, {0, 65535}}) {
        Canvas canvas(1, 1);
        drawellipse(0, 0, rx, ry);
        const Pts q = steps(4, 0, 0);
        // front() and back() below need at least one step.
        ASSERT_FALSE(q.empty());
        EXPECT_EQ(q.front(), (Pt{0, ry}));
        EXPECT_EQ(q.back().y, 0);
        for (const Pt p : q) {
            ASSERT_LE(p.x, std::max(rx, 1)); // rx = 0 still steps one column out
            ASSERT_GE(p.y, 0);
            // Excludes zero half axes, which would divide by zero, and half axes of 1, where a
            // single pixel is as large as the axis. For the rest the tolerance is relative to the
            // shorter one: 1.5/40000 for 65535 x 40000.
            if (rx > 1 && ry > 1) {
                // within a pixel of the true outline
                const double e = std::hypot(p.x / double(rx), p.y / double(ry));
                ASSERT_NEAR(e, 1.0, 1.5 / std::min(rx, ry)) << p << " of " << rx << " x " << ry;
            }
        }
    }
}

TEST(XorTwice, RestoresTheSurfaceForRandomShapes) {
    constexpr int w = 48, h = 40;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-20, 60), radius(0, 40);
    // Starts at 1 because XOR with colour 0 would change nothing. The coordinates reach beyond the
    // 48 x 40 surface, so shapes partly or wholly outside it take part too.
    std::uniform_int_distribution<std::uint32_t> colour(1, 0xFFFFFF);
    Canvas canvas(w, h);
    for (int i = 0; i < w * h; ++i)
        canvas.surface.plot(i % w, i / w, colour(rng), win::Mix::Copy);
    const std::vector<win::Pixel> before = canvas.pixels();
    SetROP2(canvas.hdc(), R2_XORPEN);
    int changed = 0;
    for (int i = 0; i < 400; ++i) {
        col = colour(rng);
        const int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
        const int r1 = radius(rng), r2 = radius(rng);
        for (int pass = 0; pass < 2; ++pass) {
            switch (i % 3) {
            case 0:
                drawline(a, b, c, d);
                break;
            case 1:
                drawcircle(a, b, r1);
                break;
            case 2:
                drawellipse(a, b, r1, r2);
                break;
            }
            // Counted after the first pass only, when the shape should be visible; after the
            // second pass the surface must be back to its original state.
            if (pass == 0)
                changed += canvas.pixels() != before;
        }
        // Stops at the first failure, since the next shape would otherwise be drawn over a damaged
        // surface and be blamed for it.
        ASSERT_EQ(canvas.pixels(), before) << "shape " << i;
    }
    // Keeps the test from passing when nothing is drawn. The bound is half of the 400 shapes
    // because some legitimately change nothing, such as a circle of radius 0.
    EXPECT_GT(changed, 200);
}

TEST(FillRect, CoversItsBoundsOnceAndKeepsCol) {
    Canvas canvas(270, 30, 0x010101);
    col = 0xABCDEF;
    // The two x bounds come first, then the two y bounds, and both ends are included: 260 - 240 +
    // 1 = 21 columns by 23 - 4 + 1 = 20 rows.
    FillRect(240, 260, 4, 23, RGB(255, 0, 0));
    EXPECT_EQ(col, 0xABCDEFu);
    // lcol is 100 when the test starts, so this shows that the call leaves the caller's colour
    // there as well as restoring col.
    EXPECT_EQ(lcol, 0xABCDEFu);
    EXPECT_EQ(plot_log().size(), 21u * 20u);
    for (const auto& [pt, count] : multiplicities())
        EXPECT_EQ(count, 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 270; ++x) {
            const bool inside = x >= 240 && x <= 260 && y >= 4 && y <= 23;
            ASSERT_EQ(canvas.surface.at(x, y), inside ? 0xFF0000u : 0x010101u) << x << "," << y;
        }
}

TEST(FillRect, EmptyRanges) {
    Canvas canvas(10, 10);
    // Reversed x bounds draw nothing, whereas reversed y bounds below still draw. Equal y bounds
    // also draw nothing, as with a drawline from a point to itself, although both bounds normally
    // count.
    FillRect(5, 4, 0, 9, 0xFFFFFF);
    FillRect(0, 9, 3, 3, 0xFFFFFF);
    EXPECT_TRUE(plot_log().empty());
    FillRect(2, 2, 9, 0, 0xFFFFFF); // bounds in either order draw the same column
    EXPECT_EQ(plot_log().size(), 10u);
}

TEST(Cls, BlackensTheTopLeftBlockInTheCurrentMode) {
    // Larger than the block by 9 columns and 9 rows, so that the untouched margin can be checked
    // too.
    Canvas canvas(360, 210, 0xFFFFFF);
    col = 0x00FF00;
    cls();
    EXPECT_EQ(col, 0x00FF00u);
    for (int y = 0; y < 210; ++y)
        for (int x = 0; x < 360; ++x)
            ASSERT_EQ(canvas.surface.at(x, y), x <= 350 && y <= 200 ? 0u : 0xFFFFFFu)
                << x << "," << y;
    EXPECT_EQ(plot_log().size(), 351u * 201u);
}

TEST(Setpixel, DrawsIntoWhicheverDcPs1Holds) {
    Canvas main(4, 4);
    col = 0x0000FF;
    setpixel(1, 1);
    {
        Canvas dialog(4, 4); // swaps its DC into ps1, as the colour dialog's paint does
        setpixel(2, 2);
        EXPECT_EQ(dialog.surface.at(2, 2), 0xFF0000u);
    }
    // The inner canvas has been destroyed and has put the outer handle back into ps1, so this
    // pixel lands on the first surface again. Canvases must therefore end in the reverse order of
    // their creation.
    setpixel(3, 3);
    EXPECT_EQ(main.surface.at(1, 1), 0xFF0000u);
    EXPECT_EQ(main.surface.at(2, 2), 0u);
    EXPECT_EQ(main.surface.at(3, 3), 0xFF0000u);
}

} // namespace
