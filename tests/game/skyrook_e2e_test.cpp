// End to end: the real program on the script host, its screenshots checked pixel by pixel
// against rules, its speaker recording against the tones of the loop, its exit status.
#include "media.h"
#include "playback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kLightRed = 0xFF5555, kYellow = 0xFFFF55;

// skyrook on one of the scripts beside this test (ScriptRun), its shots of the EGA page.
struct Play : ScriptRun {
    explicit Play(const char* script)
        : ScriptRun(SKYROOK_BIN, ScriptFile{fs::path(SKYROOK_SCRIPTS) / script}) {}

    Screenshot shot(const std::string& file) const {
        Screenshot s = ScriptRun::shot(file);
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 350);
        return s;
    }
};

struct Box {
    int left, top, right, bottom; // inclusive
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Every pixel outside the boxes and off the border line is black.
void expect_black_outside(const Screenshot& s, std::initializer_list<Box> boxes) {
    int stray = 0;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            bool inside = x == 10 && y <= 319;
            for (const Box& b : boxes)
                inside |= b.contains(x, y);
            if (!inside && s.at(x, y) != kBlack && stray++ < 5)
                ADD_FAILURE() << "stray colour " << std::hex << s.at(x, y) << std::dec << " at "
                              << x << ", " << y;
        }
}

void expect_border_line(const Screenshot& s) {
    for (int y = 0; y < 350; y++)
        if (y > 10) { // the type 0 picture crosses the line at the top left
            ASSERT_EQ(s.at(10, y), y <= 319 ? kYellow : kBlack) << "border line at row " << y;
        }
}

void expect_gun_at(const Screenshot& s, int x) {
    EXPECT_EQ(s.at(x + 10, 250), kWhite) << "nose";
    EXPECT_EQ(s.at(x, 259), kWhite) << "left wing tip";
    EXPECT_EQ(s.at(x + 20, 259), kWhite) << "right wing tip";
    EXPECT_EQ(s.at(x + 10, 255), kLightRed) << "fill";
    for (int gy = 250; gy <= 260; gy++)
        for (int gx = x; gx <= x + 20; gx++) {
            uint32_t c = s.at(gx, gy);
            ASSERT_TRUE(c == kBlack || c == kWhite || c == kLightRed) << gx << ", " << gy;
        }
}

// A text cell of the 80 x 25 grid (8 x 14 pixels), column and row from 1.
std::vector<uint32_t> cell(const Screenshot& s, int column, int row) {
    std::vector<uint32_t> out;
    for (int y = 0; y < 14; y++)
        for (int x = 0; x < 8; x++)
            out.push_back(s.at(8 * (column - 1) + x, 14 * (row - 1) + y));
    return out;
}

bool blank(const std::vector<uint32_t>& c) {
    for (uint32_t p : c)
        if (p != kBlack)
            return false;
    return true;
}

// Text row `row` from column 1 shows `text`: equal characters give equal cells, different
// ones different cells, blanks and everything after the text are blank. The first `hidden`
// cells are not looked at (something was put over them).
void expect_text(const Screenshot& s, int row, const std::string& text, size_t hidden = 0) {
    for (size_t i = hidden; i < text.size(); i++) {
        auto a = cell(s, static_cast<int>(i) + 1, row);
        EXPECT_EQ(blank(a), text[i] == ' ') << "cell " << i + 1 << " of \"" << text << '"';
        for (size_t j = hidden; j < i; j++)
            if (text[j] != ' ' && text[i] != ' ') {
                EXPECT_EQ(cell(s, static_cast<int>(j) + 1, row) == a, text[i] == text[j])
                    << "cells " << j + 1 << " and " << i + 1 << " of \"" << text << '"';
            }
    }
    for (int c = static_cast<int>(text.size()) + 1; c <= 80; c++)
        EXPECT_TRUE(blank(cell(s, c, row))) << "cell " << c << " after \"" << text << '"';
}

// Stretches of sound: start and end sample of every run where the speaker is not silent.
struct Burst {
    size_t start, end; // end exclusive
};

std::vector<Burst> bursts(const Recording& r, size_t from = 0) {
    std::vector<Burst> out;
    const int16_t silent = r.samples.empty() ? 0 : r.samples[0];
    // A square wave passes through silence only at its edges; a gap shorter than this is
    // part of the same burst.
    const size_t bridge = r.rate / 2000;
    for (size_t i = from; i < r.samples.size(); i++) {
        if (std::abs(r.samples[i] - silent) < 64)
            continue;
        if (!out.empty() && i - out.back().end <= bridge)
            out.back().end = i + 1;
        else
            out.push_back({i, i + 1});
    }
    return out;
}

// Sign changes of the wave around its middle in [from, to): two per period.
int edges(const Recording& r, size_t from, size_t to) {
    int n = 0;
    int last = 0;
    for (size_t i = from; i < to && i < r.samples.size(); i++) {
        int v = r.samples[i] > 0 ? 1 : r.samples[i] < 0 ? -1 : 0;
        if (v != 0 && last != 0 && v != last)
            n++;
        if (v != 0)
            last = v;
    }
    return n;
}

TEST(SkyrookEndToEnd, StartScreen) {
    Play run("start.txt");
    ASSERT_EQ(run.status(), 0);
    Screenshot s = run.shot("start.png");
    ASSERT_FALSE(s.pixels.empty());
    EXPECT_EQ(s.at(10, 0), kYellow);
    expect_border_line(s);
    expect_gun_at(s, 100);
    expect_black_outside(s, {{100, 250, 120, 260}});
}

TEST(SkyrookEndToEnd, FirstUpdateLeavesTheTypeZeroPictureAndBringsInTheFirstAircraft) {
    Play run("aircraft.txt");
    ASSERT_EQ(run.status(), 0);
    Screenshot first = run.shot("first_update.png");
    Screenshot second = run.shot("first_aircraft.png");
    ASSERT_FALSE(first.pixels.empty() || second.pixels.empty());

    // The star of colours 1, 3, 5, 7 and 9 at (0, 0).
    const std::set<uint32_t> star = {kBlack, 0x0000AA, 0x00AAAA, 0xAA00AA, 0xAAAAAA, 0x5555FF};
    std::set<uint32_t> seen;
    for (int y = 0; y <= 10; y++)
        for (int x = 0; x <= 9; x++) {
            ASSERT_TRUE(star.count(first.at(x, y))) << x << ", " << y;
            seen.insert(first.at(x, y));
        }
    EXPECT_GE(seen.size(), 4u);
    EXPECT_NE(first.at(5, 5), kBlack);
    expect_border_line(first);
    expect_gun_at(first, 100);
    expect_black_outside(first, {{0, 0, 10, 10}, {100, 250, 120, 260}});

    // The same picture at (214, 3), nothing at its entry place above.
    for (int y = 0; y <= 10; y++)
        for (int x = 0; x <= 9; x++)
            ASSERT_EQ(second.at(214 + x, 3 + y), first.at(x, y)) << x << ", " << y;
    for (int x = 0; x <= 9; x++)
        ASSERT_EQ(second.at(0 + x, 0), first.at(x, 0)) << "the picture at (0, 0) stays";
    expect_black_outside(second, {{0, 0, 10, 10}, {214, 3, 224, 13}, {100, 250, 120, 260}});
}

TEST(SkyrookEndToEnd, CtrlRightFiresMovesTheGunAndShowsItsReadout) {
    Play run("fire.txt");
    ASSERT_EQ(run.status(), 0);
    Screenshot s = run.shot("fire.png");
    ASSERT_FALSE(s.pixels.empty());
    expect_gun_at(s, 110);
    // The first shot step destroyed the undrawn start row: its picture went over the first
    // two cells of the readout, and the score and the list position were written.
    expect_text(s, 1, "116  116  224", 2);
    expect_text(s, 12, " 10");
    expect_text(s, 25, "0");

    // The shot: fired from x 100, so its strokes are at columns 108 to 110.
    int top = -1;
    for (int y = 14; y < 250 && top < 0; y++)
        if (s.at(109, y) == kWhite)
            top = y;
    ASSERT_GE(top, 200) << "shot found at row " << top;
    ASSERT_LT(top, 240);
    for (int r = 0; r < 6; r++) {
        EXPECT_EQ(s.at(109, top + r), kWhite);
        EXPECT_EQ(s.at(108, top + r), r >= 3 ? kWhite : kBlack);
        EXPECT_EQ(s.at(110, top + r), r >= 3 ? kWhite : kBlack);
    }
    EXPECT_EQ((240 - top) % 3, 0) << "moves of 3 rows from 240";
    expect_black_outside(s, {{0, 0, 639, 13},
                             {0, 154, 639, 167},
                             {0, 336, 639, 349},
                             {108, top, 110, top + 5},
                             {110, 250, 130, 260}});
}

TEST(SkyrookEndToEnd, HeldCtrlFiresShotAfterShotWithTheShotTone) {
    Play run("held_ctrl.txt");
    ASSERT_EQ(run.status(), 0);
    Screenshot s = run.shot("held_ctrl.png");
    Recording r = run.sound("held_ctrl.wav");
    ASSERT_FALSE(s.pixels.empty() || r.samples.empty());
    // The first shot step destroyed the undrawn start row: 10 points, position 0.
    expect_text(s, 12, " 10");
    expect_text(s, 25, "0");
    EXPECT_EQ(cell(s, 1, 25), cell(s, 3, 12)) << "both read 0";
    // 100 Hz blips of one pass (5 ms), one every 10 passes, and no idle tone.
    std::vector<Burst> b = bursts(r);
    ASSERT_GE(b.size(), 15u);
    for (size_t i = 0; i < b.size(); i++) {
        double ms = (b[i].end - b[i].start) * 1000.0 / r.rate;
        EXPECT_NEAR(ms, 5.0, 0.5) << "blip " << i;
        EXPECT_LE(edges(r, b[i].start, b[i].end), 2) << "100 Hz: at most one edge in 5 ms";
        if (i > 0) {
            EXPECT_NEAR((b[i].start - b[i - 1].start) * 1000.0 / r.rate, 50.0, 0.5);
        }
    }
}

TEST(SkyrookEndToEnd, IdleCycleTones) {
    Play run("idle_tones.txt");
    ASSERT_EQ(run.status(), 0);
    Recording r = run.sound("idle.wav");
    ASSERT_GT(r.rate, 0);
    EXPECT_NEAR(r.samples.size() * 1000.0 / r.rate, 2100.0, 1.0);
    // Pass n starts at 5 (n - 1) ms; counter values 50, 100, 150 at passes 50, 100, 150, then
    // 230, 280, 330 and 410 after the first update step.
    const double starts_ms[] = {245, 495, 745, 1145, 1395, 1645, 2045};
    std::vector<Burst> b = bursts(r);
    ASSERT_EQ(b.size(), std::size(starts_ms));
    for (size_t i = 0; i < b.size(); i++) {
        SCOPED_TRACE(testing::Message() << "blip " << i);
        EXPECT_NEAR(b[i].start * 1000.0 / r.rate, starts_ms[i], 0.2);
        EXPECT_NEAR((b[i].end - b[i].start) * 1000.0 / r.rate, 5.0, 0.3);
        int n = edges(r, b[i].start, b[i].end);
        EXPECT_GE(n, 9) << "1000 Hz: ten edges in 5 ms";
        EXPECT_LE(n, 11);
    }
}

TEST(SkyrookEndToEnd, SteadyAlarmWithTheGunParkedAtTheRightLimit) {
    Play run("alarm.txt");
    ASSERT_EQ(run.status(), 0);
    Screenshot s = run.shot("alarm.png");
    Recording r = run.sound("alarm.wav");
    ASSERT_FALSE(s.pixels.empty() || r.samples.empty());
    expect_gun_at(s, 600);
    // The last 500 ms: 1200 Hz all through, but for the 5 ms idle blips at 1000 Hz.
    size_t from = r.samples.size() - r.rate / 2;
    std::vector<Burst> b = bursts(r, from);
    ASSERT_EQ(b.size(), 1u) << "no silence in the alarm";
    int n = edges(r, from, r.samples.size());
    EXPECT_NEAR(n, 2 * 1200 / 2, 2 * 12) << "about 1200 Hz";
}

// The game ends at once; the shot after it is never reached, which fails the run (status 4).
TEST(SkyrookEndToEnd, EscEndsAtOnce) {
    Play run("esc.txt");
    EXPECT_EQ(run.status(), 4);
    EXPECT_FALSE(fs::exists(run.dir() / "after_esc.png")) << "nothing runs after Esc";
}

TEST(SkyrookEndToEnd, ClosingTheWindowEndsTheGame) {
    Play run("close.txt");
    EXPECT_EQ(run.status(), 4);
    EXPECT_FALSE(fs::exists(run.dir() / "after_close.png"));
}

} // namespace
