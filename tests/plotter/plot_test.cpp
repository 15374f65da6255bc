// draw_function and setpp drawing into the stand-in's EGA page, read back with getpixel: the
// cases a screenshot shows less directly (rejected texts, values too large for a float, the
// ranges, the failure marks and where a run starts again).
#include "plotter/plot.h"

#include "host/host.h"
#include "plotter/fragment.h"
#include "plotter/samples.h"
#include "tests/plotter/formulas.h"

#include <graphics.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The range the program passes.
constexpr float kX1 = -6.283185308f, kX2 = 6.283185308f, kY1 = -3, kY2 = 0;

class Plot : public testing::Test {
protected:
    static void SetUpTestSuite() {
        host::install(host::make_script_host("", "plot_test"));
        int driver = EGA, mode = EGAHI;
        initgraph(&driver, &mode, "");
    }
    void SetUp() override {
        clearviewport();
        _col = 1;
        setcolor(_col);
    }
    static int count(unsigned colour, int left = 0, int top = 0, int right = 639,
                     int bottom = 349) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += getpixel(x, y) == colour;
        return n;
    }
    static int drawn() { return 640 * 350 - count(0); }
    static std::vector<unsigned> page() {
        std::vector<unsigned> pixels;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x)
                pixels.push_back(getpixel(x, y));
        return pixels;
    }
    static void both(const char* s) {
        draw_function(s, kX1, kX2, kY1, kY2);
        setpp(s, 40, 6.5f);
    }
};

TEST_F(Plot, RejectedTextDrawsNothing) {
    for (const char* s : {"", "2x", "sin", "x*-1", "-x", "x + 1"}) {
        both(s);
        EXPECT_EQ(drawn(), 0) << '"' << s << '"';
    }
}

TEST_F(Plot, TextIsLeftAsItIs) {
    char s[] = "sin(x)*cos(x)";
    both(s);
    EXPECT_STREQ(s, "sin(x)*cos(x)");
    EXPECT_GT(count(1), 1000) << "both plots drawn from the whole text";
}

TEST_F(Plot, ValueTooLargeForAFloatIsOffTheBand) {
    both("!34"); // 2.95e38: its height and its polar point do not fit in a float
    EXPECT_EQ(drawn(), 0);
    // 0 except for x from -1 to 1 (columns 269 to 371): one run on row 197, joined across
    draw_function("!34*int(1/(abs(x)+1)+0.5)", kX1, kX2, kY1, kY2);
    EXPECT_EQ(getpixel(0, 197), 12u);
    EXPECT_EQ(count(1, 1, 197, 639, 197), 639);
    EXPECT_EQ(drawn(), 640);
}

TEST_F(Plot, EmptyRangesDrawNothing) {
    draw_function("x", -1, 1, 2, 2); // y2 = y1: no scale
    draw_function("x", 1, 1, 0, 0);  // x2 = x1 gives y2 = y1
    setpp("x", 40, 0);
    setpp("x", 40, -1);
    EXPECT_EQ(drawn(), 0);
}

TEST_F(Plot, TopOtherThanZeroIsUsedUnchanged) {
    draw_function("1", kX1, kX2, 0, 2); // 175 pixels per unit
    EXPECT_EQ(getpixel(0, 175), 12u);
    EXPECT_EQ(count(1, 1, 175, 639, 175), 639);
    EXPECT_EQ(count(1), 639);
}

TEST_F(Plot, FailingStretchEndsTheRunAndMarksTheTop) {
    draw_function("sqr(x)", kX1, kX2, kY1, kY2); // fails for x <= 0, columns 0 to 320
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ(count(14, x, 0, x, 5), 6) << x;
    EXPECT_EQ(count(14, 0, 6, 639, 349), 0);
    EXPECT_EQ(count(14, 322, 0, 639, 5), 0);
    EXPECT_EQ(count(12), 1);
    EXPECT_EQ(count(12, 320, 196, 321, 197), 1) << "the run starts again at the origin";
    EXPECT_EQ(getcolor(), 1) << "back to the formula colour after the marks";
}

TEST_F(Plot, PolarFailureRaysStartAtThePoleAndGrowDownwards) {
    _col = 5;
    setcolor(_col);
    setpp("log(0)", 40, 1.6f); // rays of 20 pixels for theta 0 to 1.6
    EXPECT_EQ(getpixel(339, 175), 14u);
    EXPECT_EQ(getpixel(320, 194), 14u) << "theta = pi/2 points down";
    EXPECT_EQ(getpixel(320, 156), 0u);
    EXPECT_EQ(getpixel(301, 175), 0u);
    EXPECT_EQ(count(14, 0, 0, 639, 174), 0);
    EXPECT_EQ(getcolor(), 5);
}

TEST_F(Plot, PolarPointsTurnCounterClockwise) {
    setpp("1", 40, 0.005f); // a run of one point, at theta 0
    EXPECT_EQ(getpixel(360, 175), 12u);
    EXPECT_EQ(drawn(), 1);
    // a quarter circle up to the top; the first line of the run ends on its light-red pixel
    setpp("1", 40, 1.6f);
    EXPECT_EQ(getpixel(360, 175), 1u);
    EXPECT_GT(count(1, 318, 135, 322, 136), 0) << "the top";
    EXPECT_EQ(count(1, 318, 135, 360, 175), drawn());
    clearviewport();
    setpp("0-1", 40, 1.6f); // negative r: the opposite side of the pole
    EXPECT_EQ(getpixel(280, 175), 1u);
    EXPECT_GT(count(1, 318, 214, 322, 215), 0) << "the bottom";
    EXPECT_EQ(count(1, 280, 175, 322, 215), drawn());
}

TEST_F(Plot, SixteenthFormulaDrawsItsLinesInTheBackgroundColour) {
    _col = 16; // only the low four bits count: colour 0
    setcolor(_col);
    both("sqr(x)");
    EXPECT_EQ(count(12), 1) << "the run's first pixel still shows";
    EXPECT_EQ(count(14, 0, 0, 319, 5), 320 * 6) << "and so do the failure marks";
    EXPECT_EQ(drawn(), count(12) + count(14));
}

// The ranges of the two plots: the program's, one so wide that most arguments cannot be held
// in a float, and a close-up with a top of its own.
struct View {
    float x1, x2, y1, y2, quotient, MaxTet;
};
constexpr View kViews[] = {{kX1, kX2, kY1, kY2, 40, 6.5f},
                           {-3e38f, 3e38f, -1e30f, 0, 1e-30f, 20},
                           {-0.02f, 0.03f, -2, 3, 900, 0.4f}};

// Formulas drawn one over the other, each in the next colour, give the same picture whether the
// loops walk the tree per sample or take the batches, pixel for pixel: curves that fail, leave
// the band and come back, fail everywhere, and random formulas of every shape, in each view.
TEST_F(Plot, BatchesGiveThePictureOfTheWalk) {
    std::vector<std::string> formulas = {"sin(x)*cos(x)",
                                         "x^3",
                                         "(x+1)/(x-1)",
                                         "sqr(abs(x))*exp(0-x/4)",
                                         "log(x)",
                                         "log(0)",
                                         "tan(x)",
                                         "sqr(x)",
                                         "1/x",
                                         "!x",
                                         "x^x",
                                         "1",
                                         "x",
                                         "!34*x",
                                         "1/(x-1)^2",
                                         "int(x*3)",
                                         "cot(x)",
                                         "asin(x)",
                                         "sinh(x*20)",
                                         "(0-x)^.5",
                                         "exp(x*9)",
                                         "acos(x/3)",
                                         "int(x*500)/(int(x*500)-int(x*500+.5)*2+1)"};
    std::mt19937 random(23);
    while (formulas.size() < 150)
        formulas.push_back(formulas::randomformula(random, 1 + formulas.size() % 6));
    for (const View& v : kViews) {
        if (&v != kViews)
            formulas.resize(40); // the other views: the table and a few random ones
        for (size_t first = 0; first < formulas.size(); first += 6) {
            size_t last = std::min(formulas.size(), first + 6);
            std::vector<unsigned> pages[2];
            for (int pass = 0; pass < 2; pass++) {
                clearviewport();
                for (size_t k = first; k < last; k++) {
                    _col = static_cast<int>(k % 15) + 1;
                    setcolor(_col);
                    const char* s = formulas[k].c_str();
                    Sampler sampler = pass == 0 ? walksamples : batchsamples;
                    draw_function(s, v.x1, v.x2, v.y1, v.y2, sampler);
                    setpp(s, v.quotient, v.MaxTet, sampler);
                }
                pages[pass] = page();
            }
            size_t differ = 0;
            for (size_t p = 0; p < pages[0].size(); p++)
                differ += pages[0][p] != pages[1][p];
            EXPECT_EQ(differ, 0u) << "view " << &v - kViews << ", formulas " << first << " to "
                                  << last - 1 << ", from " << formulas[first];
        }
    }
}

} // namespace
