// curvex end to end: the real program plays a script on the script host, and the screenshots it
// takes are checked pixel by pixel against rules drawn from the geometry of the two plots.
#include "media.h"
#include "playback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Colours of the default palette as a screenshot shows them.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000AA;  // 1: the first formula
constexpr std::uint32_t kGreen = 0x00AA00; // 2
constexpr std::uint32_t kCyan = 0x00AAAA;  // 3
constexpr std::uint32_t kLightRed = 0xFF5555;
constexpr std::uint32_t kYellow = 0xFFFF55;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The pole of the polar curves, and the scale of the graph as the program sets it up.
constexpr double kPoleX = 320, kPoleY = 175;
constexpr double kX1 = -6.283185308, kY1 = -3;
constexpr double kXStep = 12.566370616 / 640;
constexpr double kYStep = 350 / (12.566370616 * 350 / 640);

struct Shot : Screenshot {
    // Some pixel within `r` columns and rows of (x, y) has `colour`.
    bool near(double x, double y, std::uint32_t colour, int r = 1) const {
        for (int v = static_cast<int>(y) - r; v <= static_cast<int>(y) + r; ++v)
            for (int u = static_cast<int>(x) - r; u <= static_cast<int>(x) + r; ++u)
                if (u >= 0 && v >= 0 && u < width && v < height && at(u, v) == colour)
                    return true;
        return false;
    }
    int count(std::uint32_t colour) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += at(x, y) == colour;
        return n;
    }
    // The 8 x 14 text cell at `column`, `row` (0-based) shows something other than colour 0.
    bool ink(int column, int row) const {
        for (int y = row * 14; y < row * 14 + 14; ++y)
            for (int x = column * 8; x < column * 8 + 8; ++x)
                if (at(x, y) != kBlack)
                    return true;
        return false;
    }
};

// One run of curvex on a script (ScriptRun), whose shots show the EGA page.
struct Session : ScriptRun {
    explicit Session(const std::string& script) : ScriptRun(CURVEX, script) {}

    Shot shot(const std::string& file) const {
        Shot s{ScriptRun::shot(file)};
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 350);
        return s;
    }
};

// Row of the graph for the value y.
double row_of(double y) {
    return 350 - (y - kY1) * kYStep;
}

// The polar curve r(theta) passes through every point it should, for theta from `from` to `to`.
template <class R>
void expect_polar(const Shot& s, std::uint32_t colour, double from, double to, R r) {
    for (double t = from; t <= to; t += 0.02) {
        double x = kPoleX + 40 * r(t) * std::cos(t), y = kPoleY - 40 * r(t) * std::sin(t);
        if (x >= 1 && x < 639 && y >= 1 && y < 349) { // the spiral leaves the screen
            EXPECT_TRUE(s.near(x, y, colour)) << "theta " << t << " at " << x << ", " << y;
        }
    }
}

TEST(CurvexScript, StartsWithAxesAndBanner) {
    Session run("shot start.png\n");
    EXPECT_EQ(run.status(), 0); // the script's end closes the window at the first line read
    Shot s = run.shot("start.png");
    if (s.width != 640)
        return;
    for (int x = 0; x < 640; ++x)
        EXPECT_EQ(s.at(x, 197), kWhite) << x;
    for (int y = 28; y < 350; ++y)
        EXPECT_EQ(s.at(320, y), kWhite) << y;
    const std::string banner[2] = {"This software is developed by Varnholt",
                                   "Type a formula like sin(x)*cos(x). Press Enter to exit"};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 80; ++column) {
            bool glyph =
                column < static_cast<int>(banner[row].size()) && banner[row][column] != ' ';
            if (column != 40) { // the vertical axis runs through this column of cells
                EXPECT_EQ(s.ink(column, row), glyph) << "cell " << column << ", " << row;
            }
        }
    for (int y = 28; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            EXPECT_EQ(s.at(x, y), x == 320 || y == 197 ? kWhite : kBlack) << x << ", " << y;
}

TEST(CurvexScript, OneIsARowAndACircle) {
    Session run("type 1\nkey Enter\nshot one.png\nkey Enter\n");
    EXPECT_EQ(run.status(), 0);
    Shot s = run.shot("one.png");
    if (s.width != 640)
        return;
    EXPECT_EQ(s.at(0, 146), kLightRed);
    for (int x = 1; x < 640; ++x)
        EXPECT_EQ(s.at(x, 146), kBlue) << x;
    // the circle's light-red start at (360, 175) is drawn over by the line to its next point
    EXPECT_EQ(s.count(kLightRed), 1);
    expect_polar(s, kBlue, 0.02, 6.28, [](double) { return 1.0; });
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (s.at(x, y) == kBlue && y != 146) {
                double d = std::hypot(x - kPoleX, y - kPoleY);
                EXPECT_NEAR(d, 40, 1.5) << "stray pixel at " << x << ", " << y;
            }
    EXPECT_TRUE(s.ink(0, 2)) << "the formula stays on the third text line";
}

TEST(CurvexScript, XIsARisingLineAndASpiral) {
    Session run("type x\nkey Enter\nshot x.png\nkey Enter\n");
    EXPECT_EQ(run.status(), 0);
    Shot s = run.shot("x.png");
    if (s.width != 640)
        return;
    EXPECT_EQ(s.at(320, 197), kBlue);
    // on screen from about column 168 (row 349) to 517 (row 0)
    for (int x = 170; x <= 515; ++x)
        EXPECT_TRUE(s.near(x, row_of(x * kXStep + kX1), kBlue)) << x;
    expect_polar(s, kBlue, 0.1, 6.49, [](double t) { return t; });
    // the graph's first pixel falls on row 517 and the spiral's is drawn over by the next line
    EXPECT_EQ(s.count(kLightRed), 0);
    EXPECT_FALSE(s.near(kPoleX + 262, kPoleY, kBlue, 1)) << "the spiral ends before 6.5";
}

TEST(CurvexScript, FailingEverywhereGivesABarAndADisc) {
    Session run("type log(0)\nkey Enter\nshot log0.png\nkey Enter\n");
    EXPECT_EQ(run.status(), 0);
    Shot s = run.shot("log0.png");
    if (s.width != 640)
        return;
    for (int y = 0; y <= 5; ++y)
        for (int x = 0; x < 640; ++x)
            EXPECT_EQ(s.at(x, y), kYellow) << x << ", " << y;
    // The rays of the fan end 20 pixels out (a pixel more where truncation moves the end
    // away from the pole); near the rim a few pixels fall between neighbouring rays.
    int rim = 0, rim_yellow = 0;
    for (int y = 6; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            double d = std::hypot(x - kPoleX, y - kPoleY);
            if (d <= 12) {
                EXPECT_EQ(s.at(x, y), kYellow) << x << ", " << y;
            } else if (d <= 19) {
                ++rim;
                rim_yellow += s.at(x, y) == kYellow;
            } else if (d > 21.5 && y >= 42) { // below the text
                EXPECT_NE(s.at(x, y), kYellow) << x << ", " << y;
            }
        }
    EXPECT_GT(rim_yellow, rim * 95 / 100);
    EXPECT_EQ(s.count(kBlue), 0);
    EXPECT_EQ(s.count(kLightRed), 0);
}

TEST(CurvexScript, TangentIsJoinedAcrossItsPoles) {
    Session run("type tan(x)\nkey Enter\nshot tan.png\nkey Enter\n");
    EXPECT_EQ(run.status(), 0);
    Shot s = run.shot("tan.png");
    if (s.width != 640)
        return;
    auto full = [&](int x) {
        for (int y = 0; y < 350; ++y)
            if (s.at(x, y) != kBlue)
                return false;
        return true;
    };
    for (int pole : {80, 240, 400, 560}) {
        EXPECT_TRUE(full(pole)) << "column " << pole;
        EXPECT_FALSE(full(pole - 1)) << "column " << pole - 1;
        EXPECT_FALSE(full(pole + 1)) << "column " << pole + 1;
    }
    EXPECT_TRUE(s.near(320, 197, kBlue)) << "through the origin";
    // one run for the whole graph; the polar curve stays within 40 columns of the pole
    EXPECT_EQ(s.at(0, 197), kLightRed);
    int starts = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            starts += (x < 270 || x > 370) && s.at(x, y) == kLightRed;
    EXPECT_EQ(starts, 1);
}

TEST(CurvexScript, SuccessiveFormulasTakeSuccessiveColours) {
    // the key after a plot begins the next formula; a leading minus is a subtraction from 0
    Session run("type 1\nkey Enter\nkey 2\nshot two.png\nkey Enter\n"
                "type -1\nkey Enter\nshot three.png\nkey Enter\n");
    EXPECT_EQ(run.status(), 0);
    Shot two = run.shot("two.png");
    Shot three = run.shot("three.png");
    if (two.width != 640 || three.width != 640)
        return;
    EXPECT_TRUE(two.ink(0, 3)) << "the key shows at the start of the next line";
    EXPECT_FALSE(two.ink(1, 3));
    EXPECT_FALSE(two.near(320, 95, kGreen, 2)) << "not drawn before Enter";

    EXPECT_EQ(three.at(320, 146), kBlue);
    for (int x = 1; x < 640; ++x) {
        EXPECT_EQ(three.at(x, 95), kGreen) << x; // 2 on row 350 - 5 * 50.93
        EXPECT_EQ(three.at(x, 248), kCyan) << x; // 0-1 on row 350 - 2 * 50.93
    }
    EXPECT_EQ(three.at(0, 95), kLightRed);
    EXPECT_EQ(three.at(0, 248), kLightRed);
    // the circle of 2, except where the row of 0-1 crosses it (theta 4.29 and 5.13)
    for (auto [from, to] : {std::pair{0.02, 4.2}, {4.4, 5.0}, {5.25, 6.28}})
        expect_polar(three, kGreen, from, to, [](double) { return 2.0; });
    expect_polar(three, kCyan, 0.02, 6.28, [](double) { return -1.0; });
    EXPECT_EQ(three.at(280, 175), kCyan) << "r = -1 starts opposite theta 0";
}

TEST(CurvexScript, LongLineIsCutAtTheStorage) {
    // "1+" and 98 zeros: the last two are refused with a beep, 1+0...0 is plotted
    Session run("type 1+" + std::string(98, '0') +
                "\nshot typed.png\nwait 1000\nsound beep.wav\n"
                "key Enter\nshot long.png\nkey Enter\n");
    EXPECT_EQ(run.status(), 0);
    Shot typed = run.shot("typed.png");
    Shot plot = run.shot("long.png");
    if (typed.width != 640 || plot.width != 640)
        return;
    for (int column = 0; column < 80; ++column)
        EXPECT_TRUE(typed.ink(column, 2)) << column;
    for (int column = 0; column < 18; ++column)
        EXPECT_TRUE(typed.ink(column, 3)) << column;
    EXPECT_FALSE(typed.ink(18, 3)) << "the 99th character is not echoed";
    for (int x = 1; x < 640; ++x)
        EXPECT_EQ(plot.at(x, 146), kBlue) << x;

    const Recording beep = run.sound("beep.wav");
    bool loud = false;
    for (std::int16_t sample : beep.samples)
        loud = loud || sample != 0;
    EXPECT_TRUE(loud) << "the refused characters beep";
}

// How the program ends: Enter at the wait, or the window closing while it waits, with status 0;
// a shot the program never reached makes the run fail with status 4.
TEST(CurvexScript, EndsWithStatusZero) {
    struct Case {
        const char* name;
        const char* script;
        bool running_after; // the final shot is taken, so the program was still there
    } cases[] = {
        {"enter", "type 1\nkey Enter\nkey Enter\nshot after.png\n", false},
        {"key", "type 1\nkey Enter\nkey c\nshot after.png\n", true},
        {"close_at_line", "type 1\nshot after.png\nclose\n", true},
        {"close_at_key", "type 1\nkey Enter\nshot after.png\nclose\n", true},
    };
    for (const Case& c : cases) {
        Session run(c.script);
        EXPECT_EQ(run.status(), c.running_after ? 0 : 4) << c.name;
        EXPECT_EQ(fs::exists(run.dir() / "after.png"), c.running_after) << c.name;
    }
}

} // namespace
