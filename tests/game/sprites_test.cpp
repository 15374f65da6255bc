// The sprite set-up: the type table, the extents and pictures of the images, and what the
// construction leaves behind.
#include "game_fixture.h"

#include "game/globals.h"

#include <graphics.h>

#include <algorithm>
#include <set>

namespace {

using Sprites = GameTest;

TEST_F(Sprites, TypeTableIsZeroBeforeAndFilledAfter) {
    // The table as it stood before construction, set against the live mvs further down; both are
    // walked over ten entries.
    const movings* before = mvs_at_start();
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(before[k].air, nullptr);
        // A bit set in any of the five fields survives the OR, so one comparison with 0 covers
        // them all.
        EXPECT_EQ(before[k].airc | before[k].airscore | before[k].airlives | before[k].airhight |
                      before[k].airwidth,
                  0);
    }
    // Each row gives the width before the height, so {5, 10, 1, 25, 14} is 25 wide and 14 high.
    struct {
        int16_t airc, airscore, airlives, airwidth, airhight;
    } expected[] = {{0, 10, 1, 10, 10},  {5, 10, 1, 25, 14},  {10, 10, 1, 10, 10},
                    {15, 10, 1, 10, 10}, {20, 10, 1, 10, 10}, {60, 10, 1, 10, 10},
                    {0, 10, 300, 50, 30}};
    for (int k = 0; k < 7; k++) {
        SCOPED_TRACE(k);
        EXPECT_NE(mvs[k].air, nullptr);
        EXPECT_EQ(mvs[k].airc, expected[k].airc);
        EXPECT_EQ(mvs[k].airscore, expected[k].airscore);
        EXPECT_EQ(mvs[k].airlives, expected[k].airlives);
        EXPECT_EQ(mvs[k].airwidth, expected[k].airwidth);
        EXPECT_EQ(mvs[k].airhight, expected[k].airhight);
    }
    // Construction fills types 0 to 6 only; the last three entries keep their null picture and
    // zero lives.
    for (int k = 7; k < 10; k++) {
        EXPECT_EQ(mvs[k].air, nullptr);
        EXPECT_EQ(mvs[k].airlives, 0);
    }
    EXPECT_EQ(vertx, 20);
    EXPECT_EQ(verty, 10);
    EXPECT_EQ(tirx, 3);
    EXPECT_EQ(tiry, 5);
    // imagesize takes inclusive corners, so 0 to 50 by 0 to 30 is a picture of 51 x 31 pixels, one
    // more each way than airwidth and airhight.
    EXPECT_EQ(size, imagesize(0, 0, 50, 30)); // the last capture, type 6
}

// Columns an image covers, found by the rule that a put is skipped unless it fits within
// columns 0 to 639.
int width_of(const void* image) {
    // Starting at the right edge, the first column where the put draws is 640 minus the width. The
    // gun is skipped at 639 down to 620 and drawn at 619, which gives 21. Blank columns count too,
    // because the skip depends on the extent and not on lit pixels.
    for (int x = 639; x >= 0; x--) {
        xor_put(image, x, 100);
        bool drawn = first_lit().has_value();
        // A second XOR put at the same place erases the first, so the next try starts from a blank
        // screen again; without it first_lit would report leftovers.
        xor_put(image, x, 100);
        if (drawn)
            return 640 - x;
    }
    // Reached when no put lit a pixel, as with an image that is blank throughout.
    return 0;
}

// The picture in its rectangle and nothing outside it.
void expect_picture_within(const void* image, int w, int h) {
    // Four spare columns and rows to the right and below would show any spill. The pixels come row
    // by row, so for the shot, with w = 4, a row is 8 long and (4, 1) is index 12.
    std::vector<unsigned> around = picture(image, w + 4, h + 4);
    for (int y = 0; y < h + 4; y++)
        for (int x = 0; x < w + 4; x++)
            if (x >= w || y >= h) {
                ASSERT_EQ(around[y * (w + 4) + x], 0u) << "outside at " << x << ", " << y;
            }
}

TEST_F(Sprites, ImageExtents) {
    struct {
        const void* image;
        int w, h;
        const char* what;
    } cases[] = {
        {vert, 21, 11, "gun"},          {tir, 4, 6, "shot"},
        {mvs[0].air, 11, 11, "type 0"}, {mvs[1].air, 26, 15, "type 1"},
        {mvs[2].air, 11, 11, "type 2"}, {mvs[6].air, 51, 31, "type 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(width_of(c.image), c.w);
        expect_picture_within(c.image, c.w, c.h);
    }
}

TEST_F(Sprites, ShotIsThreeStrokesWithItsLastColumnBlank) {
    const std::vector<unsigned> expected = {
        0,  15, 0,  0, //
        0,  15, 0,  0, //
        0,  15, 0,  0, //
        15, 15, 15, 0, //
        15, 15, 15, 0, //
        15, 15, 15, 0, //
    };
    EXPECT_EQ(picture(tir, 4, 6), expected);
}

TEST_F(Sprites, TypeSixIsAYellowBlockWithItsLastColumnBlank) {
    std::vector<unsigned> p = picture(mvs[6].air, 51, 31);
    // The assertion stops at the first wrong pixel, so a bad block gives one failure and not up to
    // 1581. The last row is filled; only column 50 is blank.
    for (int y = 0; y < 31; y++)
        for (int x = 0; x < 51; x++)
            ASSERT_EQ(p[y * 51 + x], x < 50 ? 14u : 0u) << x << ", " << y;
}

TEST_F(Sprites, GunIsWhiteOutlineFilledLightRed) {
    std::vector<unsigned> p = picture(vert, 21, 11);
    auto at = [&](int x, int y) { return p[y * 21 + x]; };
    EXPECT_EQ(at(10, 0), 15u); // nose
    EXPECT_EQ(at(0, 9), 15u);  // wing tips
    EXPECT_EQ(at(20, 9), 15u);
    EXPECT_EQ(at(10, 10), 15u); // tail notch
    EXPECT_EQ(at(10, 5), 12u);  // the fill
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(20, 0), 0u);
    // Comparing the whole set catches a stray colour as well as a missing one, which the sampled
    // points alone would not.
    std::set<unsigned> colours(p.begin(), p.end());
    EXPECT_EQ(colours, (std::set<unsigned>{0, 12, 15}));
}

TEST_F(Sprites, TypeZeroIsAStarOfFiveColoursFillingItsSquare) {
    std::vector<unsigned> p = picture(mvs[0].air, 11, 11);
    std::set<unsigned> colours(p.begin(), p.end());
    EXPECT_TRUE(std::includes(std::set<unsigned>{0, 1, 3, 5, 7, 9}.begin(),
                              std::set<unsigned>{0, 1, 3, 5, 7, 9}.end(), colours.begin(),
                              colours.end()));
    EXPECT_GE(colours.size(), 4u);
    // Every line passes through the centre; the two diagonals end in the corners.
    for (int i : {0, 10, 5 * 11 + 5, 110, 120})
        EXPECT_NE(p[i], 0u) << "pixel " << i % 11 << ", " << i / 11;
}

TEST_F(Sprites, TypeOneIsAHullWithAWhiteAndAGreenTriangle) {
    std::vector<unsigned> p = picture(mvs[1].air, 26, 15);
    auto at = [&](int x, int y) { return p[y * 26 + x]; };
    EXPECT_EQ(at(4, 8), 6u);   // the hull
    EXPECT_EQ(at(17, 6), 15u); // the white triangle
    EXPECT_EQ(at(7, 6), 2u);   // the green triangle
    std::set<unsigned> colours(p.begin(), p.end());
    EXPECT_EQ(colours, (std::set<unsigned>{0, 2, 6, 15}));
}

TEST_F(Sprites, TypesTwoToFiveShareTheRings) {
    // Type 2 serves as the reference: the others are compared with it pixel by pixel, and the
    // checks below then hold for all four.
    std::vector<unsigned> rings = picture(mvs[2].air, 11, 11);
    for (int k = 3; k <= 5; k++)
        EXPECT_EQ(picture(mvs[k].air, 11, 11), rings) << "type " << k;
    EXPECT_EQ(rings[5 * 11 + 5], 15u); // radius 0: the centre
    // Index 55 is column 0 of row 5, five pixels left of the centre at (5, 5).
    EXPECT_EQ(rings[5 * 11 + 0], 15u); // radius 5
    EXPECT_EQ(rings[0], 0u);           // the corners stay blank
    std::set<unsigned> colours(rings.begin(), rings.end());
    EXPECT_EQ(colours, (std::set<unsigned>{0, 15}));
}

TEST_F(Sprites, LeavesViewportAndColourForTheBorderLine) {
    EXPECT_EQ(getcolor(), 14);
    // No colour is set first, so the line shows the one construction left, 14, which appears as
    // 0xFFFF55. It runs one row past 319 to reach the clipping edge.
    line(10, 0, 10, 320);
    host::Frame f = test_host().frame();
    // Turns client coordinates into an index in the whole frame and drops the top byte. It holds f
    // by reference, so it reads the new frame once f is assigned again.
    auto shown = [&](int x, int y) {
        return f.pixels.at(static_cast<size_t>(f.client.y + y) * f.width + f.client.x + x) &
               0xFFFFFF;
    };
    EXPECT_EQ(shown(10, 0), 0xFFFF55u);
    EXPECT_EQ(shown(10, 319), 0xFFFF55u);
    EXPECT_EQ(shown(10, 320), 0u) << "clipped at row 319";
    // Image puts are not clipped by the viewport.
    xor_put(tir, 100, 340);
    f = test_host().frame();
    // Column 101 is the shot's second column, the lit one in its top row.
    EXPECT_EQ(shown(101, 340), 0xFFFFFFu);
}

} // namespace
