// The BGI operations on the EGA model: palette and background rules, clipping, images,
// flood fill, pages, and the failure when graphics were not started.
#include <graphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/pc/fresh_pc.h"

namespace {

class Graphics : public pc_test::FreshPc {
protected:
    void SetUp() override {
        FreshPc::SetUp();
        int driver = EGA, mode = EGAHI;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), 0);
    }
    pc::Ega& ega() { return pc::machine().ega; }
    // Colour numbers of the active page, rows top to bottom, for the rectangle given.
    std::vector<std::vector<int>> pixels(int left, int top, int right, int bottom) {
        std::vector<std::vector<int>> rows;
        for (int y = top; y <= bottom; ++y) {
            rows.emplace_back();
            for (int x = left; x <= right; ++x)
                rows.back().push_back(int(getpixel(x, y)));
        }
        return rows;
    }
    int count(int colour, int page = 0) {
        int n = 0;
        for (int y = 0; y < pc::kScreenHeight; ++y)
            for (int x = 0; x < pc::kScreenWidth; ++x)
                n += ega().get(page, x, y) == colour;
        return n;
    }
};

TEST_F(Graphics, InitgraphStartsBlankInColour15WithTheDefaultPaletteAndTheProgramsTitle) {
    static constexpr int kDefault[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(ega().palette(k), kDefault[k]) << k;
    EXPECT_EQ(getcolor(), 15);
    EXPECT_EQ(count(0, 0), pc::kScreenWidth * pc::kScreenHeight);
    EXPECT_EQ(count(0, 1), pc::kScreenWidth * pc::kScreenHeight);
    EXPECT_EQ(ega().active(), 0);
    EXPECT_EQ(ega().visual(), 0);
    EXPECT_EQ(host_->title(), program_invocation_short_name);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, EGA);
    EXPECT_EQ(mode, EGAHI);
    EXPECT_EQ(graphresult(), 0);
}

TEST_F(Graphics, PaletteAndBackgroundRules) {
    setpalette(0, 64); // no bit within the six colour bits: black
    EXPECT_EQ(ega().palette(0), 0);
    setpalette(3, 0x7F);
    EXPECT_EQ(ega().palette(3), 0x3F);
    setbkcolor(64); // above 15: no effect
    EXPECT_EQ(ega().palette(0), 0);
    setbkcolor(12);
    EXPECT_EQ(ega().palette(0), 60); // light red's value
    setpalette(0, 30);
    setbkcolor(16);
    EXPECT_EQ(ega().palette(0), 30);
    setbkcolor(0);
    EXPECT_EQ(ega().palette(0), 30); // entry 0 takes its own value
    setpalette(0, 0);
    EXPECT_EQ(ega().palette(0), 0);
    // Only the colour shown changes, not the pixels.
    putpixel(5, 5, 12);
    setpalette(12, 1);
    EXPECT_EQ(getpixel(5, 5), 12u);
    EXPECT_EQ(host_->frame().pixels[5 * 640 + 5], 0x0000AAu);
}

TEST_F(Graphics, ColoursCountWithTheirLowFourBits) {
    setcolor(17);
    EXPECT_EQ(getcolor(), 17);
    line(0, 0, 3, 0);
    EXPECT_EQ(getpixel(2, 0), 1u);
    putpixel(0, 1, 28);
    EXPECT_EQ(getpixel(0, 1), 12u);
}

TEST_F(Graphics, LinesAreExactBresenhamInBothDirections) {
    setcolor(4);
    line(0, 0, 5, 2);
    const std::vector<std::vector<int>> expected = {
        {4, 4, 0, 0, 0, 0},
        {0, 0, 4, 4, 0, 0},
        {0, 0, 0, 0, 4, 4},
    };
    EXPECT_EQ(pixels(0, 0, 5, 2), expected);
    setcolor(0);
    line(5, 2, 0, 0); // the same pixels backwards: all cleared again
    EXPECT_EQ(count(4), 0);
}

TEST_F(Graphics, LinesAreClippedToTheViewportInViewportCoordinates) {
    setviewport(10, 20, 19, 29, 1);
    line(-5, 5, 50, 5);
    setviewport(0, 0, 639, 349, 1);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(getpixel(x, 25), (x >= 10 && x <= 19) ? 15u : 0u) << x;
    EXPECT_EQ(count(15), 10);
}

// The whole line walked step by step, unclipped, with the classic error term: the minor
// coordinate steps once the error reaches half a pixel. Lines are walked along the major
// axis from the end with the smaller coordinate.
std::vector<std::pair<long, long>> walked_line(long x1, long y1, long x2, long y2) {
    const bool x_major = std::labs(x2 - x1) >= std::labs(y2 - y1);
    long u1 = x_major ? x1 : y1, v1 = x_major ? y1 : x1, u2 = x_major ? x2 : y2,
         v2 = x_major ? y2 : x2;
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const long du = u2 - u1, dv = std::labs(v2 - v1), step = v2 >= v1 ? 1 : -1;
    std::vector<std::pair<long, long>> points;
    long v = v1, error = 0;
    for (long u = u1; u <= u2; ++u) {
        points.emplace_back(x_major ? u : v, x_major ? v : u);
        error += 2 * dv;
        if (error >= du && du > 0) {
            v += step;
            error -= 2 * du;
        }
    }
    return points;
}

TEST_F(Graphics, LinesFarOffScreenAreClippedWithoutMovingAPixel) {
    const int left = 100, top = 50, right = 539, bottom = 299;
    struct Ends {
        int x1, y1, x2, y2;
    };
    const Ends lines[] = {
        {-7000, 7349, 7639, -7000}, // x major, from below the left end to above the right end
        {-6700, -7000, 7300, 7349}, // steep enough to be y major
        {320, -7000, 321, 7349},    // nearly vertical
        {-7000, 175, 7639, 176},    // nearly horizontal
        {5, 5, 600, 340},           // ends inside the screen, outside the viewport
    };
    for (const Ends& l : lines) {
        setviewport(0, 0, 639, 349, 1);
        clearviewport();
        setviewport(left, top, right, bottom, 1);
        line(l.x1 - left, l.y1 - top, l.x2 - left, l.y2 - top);
        std::vector<std::uint8_t> reference(640 * 350);
        int lit = 0;
        for (auto [x, y] : walked_line(l.x1, l.y1, l.x2, l.y2))
            if (x >= left && x <= right && y >= top && y <= bottom) {
                reference[y * 640 + x] = 15;
                ++lit;
            }
        int differences = 0;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x)
                differences += ega().get(0, x, y) != reference[y * 640 + x];
        EXPECT_GT(lit, 100) << l.x1 << "," << l.y1;
        EXPECT_EQ(differences, 0) << l.x1 << "," << l.y1;
    }
}

TEST_F(Graphics, LinesOffScreenDrawNothingAndEndsAtTheIntLimitsWork) {
    setcolor(2);
    line(-7000, -7000, 7000, -7000);
    line(-7000, -7000, -7000, 7000);
    line(-7000, 7000, 7000, 14000);
    EXPECT_EQ(count(2), 0);
    line(INT32_MIN, 175, INT32_MAX, 175);
    EXPECT_EQ(count(2), 640);
    line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX); // the diagonal through (0, 0)
    EXPECT_EQ(getpixel(0, 0), 2u);
    EXPECT_EQ(getpixel(349, 349), 2u);
}

TEST_F(Graphics, LinetoMovesTheCurrentPositionAndRectangleHasFourSides) {
    moveto(2, 2);
    lineto(6, 2);
    lineto(6, 5);
    EXPECT_EQ(count(15), 8);
    setcolor(3);
    rectangle(10, 10, 13, 12);
    const std::vector<std::vector<int>> expected = {{3, 3, 3, 3}, {3, 0, 0, 3}, {3, 3, 3, 3}};
    EXPECT_EQ(pixels(10, 10, 13, 12), expected);
}

TEST_F(Graphics, CirclesAreMidpointCircles) {
    circle(20, 20, 5);
    // The octant from the top: (0,5) (1,5) (2,5) (3,4), mirrored eight ways.
    const std::vector<std::vector<int>> expected = {
        {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0},
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0},
        {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0},
    };
    auto got = pixels(15, 15, 25, 25);
    for (auto& row : got)
        for (int& p : row)
            p = p ? 1 : 0;
    EXPECT_EQ(got, expected);
    circle(100, 100, 0);
    EXPECT_EQ(getpixel(100, 100), 15u);
    EXPECT_EQ(count(15), 28 + 1);
}

TEST_F(Graphics, PutpixelDrawsNothingOutsideTheViewport) {
    setviewport(100, 100, 109, 109, 1);
    putpixel(0, 0, 12);
    putpixel(9, 9, 12);
    putpixel(10, 0, 12);
    putpixel(-1, 0, 12);
    putpixel(0, -1, 12);
    EXPECT_EQ(count(12), 2);
    EXPECT_EQ(ega().get(0, 100, 100), 12);
    EXPECT_EQ(ega().get(0, 109, 109), 12);
    EXPECT_EQ(getpixel(0, 0), 12u); // reads count from the viewport too
    // Clipping off: the screen still bounds it.
    setviewport(100, 100, 109, 109, 0);
    putpixel(20, 0, 12);
    putpixel(-200, 0, 12);
    EXPECT_EQ(count(12), 3);
}

TEST_F(Graphics, FloodFillIsBoundedByItsBorderColour) {
    setcolor(15);
    rectangle(10, 10, 20, 16);
    putpixel(14, 13, 3); // another colour inside is filled over
    putpixel(30, 13, 9); // outside stays
    setcolor(15);
    line(15, 10, 15, 16); // a wall splits the box
    setfillstyle(SOLID_FILL, 4);
    floodfill(12, 12, 15);
    for (int y = 11; y <= 15; ++y)
        for (int x = 11; x <= 14; ++x)
            EXPECT_EQ(getpixel(x, y), 4u) << x << "," << y;
    for (int y = 11; y <= 15; ++y)
        for (int x = 16; x <= 19; ++x)
            EXPECT_EQ(getpixel(x, y), 0u) << x << "," << y;
    EXPECT_EQ(getpixel(30, 13), 9u);
    EXPECT_EQ(count(4), 20);

    // Fill colour equal to the border colour, as the game's sprites fill.
    setfillstyle(SOLID_FILL, 15);
    floodfill(17, 12, 15);
    EXPECT_EQ(count(15), 11 * 7 - 20);
    // A seed on the border fills nothing.
    setfillstyle(SOLID_FILL, 6);
    floodfill(10, 10, 15);
    EXPECT_EQ(count(6), 0);
}

TEST_F(Graphics, FloodFillStopsAtTheViewport) {
    setviewport(0, 0, 9, 9, 1);
    setfillstyle(SOLID_FILL, 2);
    floodfill(5, 5, 15);
    EXPECT_EQ(count(2), 100);
    setviewport(0, 0, 639, 349, 1);
    setfillstyle(EMPTY_FILL, 2);
    floodfill(5, 5, 15);
    EXPECT_EQ(count(2), 0);
}

TEST_F(Graphics, ClearviewportFillsItWithColour0) {
    setfillstyle(SOLID_FILL, 5);
    floodfill(0, 0, 15);
    setviewport(10, 10, 19, 14, 1);
    clearviewport();
    EXPECT_EQ(count(0), 50);
    EXPECT_EQ(ega().get(0, 10, 10), 0);
    EXPECT_EQ(ega().get(0, 19, 14), 0);
    EXPECT_EQ(ega().get(0, 20, 14), 5);
}

TEST_F(Graphics, ImagesizeIsTheSizeGetimageWrites) {
    for (int w : {1, 4, 21, 51})
        for (int h : {1, 6, 31}) {
            const unsigned size = imagesize(100, 100, 100 + w - 1, 100 + h - 1);
            std::vector<std::uint8_t> buffer(size + 16, 0xEE);
            getimage(100, 100, 100 + w - 1, 100 + h - 1, buffer.data());
            EXPECT_NE(buffer[size - 1], 0xEE) << w << "x" << h;
            for (unsigned i = size; i < buffer.size(); ++i)
                ASSERT_EQ(buffer[i], 0xEE) << w << "x" << h;
        }
    EXPECT_EQ(imagesize(5, 5, 2, 3), imagesize(2, 3, 5, 5));
    EXPECT_EQ(imagesize(0, 0, 640, 10), 0u); // wider than the screen
}

// A 4 x 3 image with every colour index of its pixels different.
std::vector<std::uint8_t> sample_image() {
    for (int i = 0; i < 12; ++i)
        putpixel(200 + i % 4, 200 + i / 4, i + 1);
    std::vector<std::uint8_t> image(imagesize(200, 200, 203, 202));
    getimage(200, 200, 203, 202, image.data());
    setfillstyle(EMPTY_FILL, 0);
    setviewport(200, 200, 203, 202, 1);
    clearviewport();
    setviewport(0, 0, 639, 349, 1);
    return image;
}

TEST_F(Graphics, XorPutTwiceRestoresThePage) {
    const auto image = sample_image();
    // Something under the image, a part of it off the viewport.
    setviewport(0, 0, 319, 319, 1);
    setcolor(9);
    line(0, 10, 639, 12);
    circle(12, 11, 3);
    std::vector<std::uint8_t> before(ega().row(0, 0).data(), ega().row(0, 0).data() + 640 * 350);
    putimage(10, 10, image.data(), XOR_PUT);
    putimage(318, 318, image.data(), XOR_PUT); // across the viewport's corner: not clipped
    EXPECT_EQ(ega().get(0, 321, 320), 12);     // the image's last pixel
    EXPECT_EQ(ega().get(0, 10, 10), 1 ^ before[10 * 640 + 10]);
    putimage(10, 10, image.data(), XOR_PUT);
    putimage(318, 318, image.data(), XOR_PUT);
    std::vector<std::uint8_t> after(ega().row(0, 0).data(), ega().row(0, 0).data() + 640 * 350);
    EXPECT_EQ(after, before);
}

TEST_F(Graphics, PutimageFollowsTheScreensLimits) {
    const auto image = sample_image(); // 4 x 3
    struct Case {
        int x, y;
        int drawn; // pixels changed
    };
    const Case cases[] = {
        {0, 0, 12},   {636, 0, 12}, // within columns 0..639
        {637, 0, 0},  {-1, 0, 0},   // past either side: skipped
        {0, -1, 0},   {0, 350, 0},  // top above or below the screen: skipped
        {0, 347, 12}, {0, 348, 8},  // rows below 349 cut
        {0, 349, 4},
    };
    for (const Case& c : cases) {
        putimage(c.x, c.y, image.data(), COPY_PUT);
        EXPECT_EQ(pc::kScreenWidth * pc::kScreenHeight - count(0), c.drawn) << c.x << "," << c.y;
        setviewport(0, 0, 639, 349, 1);
        clearviewport();
    }
    // Copy replaces what is there.
    setfillstyle(SOLID_FILL, 15);
    floodfill(0, 0, 3);
    putimage(0, 0, image.data(), COPY_PUT);
    EXPECT_EQ(getpixel(3, 2), 12u);
}

TEST_F(Graphics, PagesChooseWhereDrawingGoesAndWhatIsShown) {
    setactivepage(1);
    putpixel(1, 1, 14);
    EXPECT_EQ(getpixel(1, 1), 14u);
    EXPECT_EQ(ega().get(0, 1, 1), 0);
    EXPECT_EQ(host_->frame().pixels[641], 0u); // page 0 is shown
    setvisualpage(1);
    EXPECT_EQ(host_->frame().pixels[641], 0xFFFF55u);
    setactivepage(0);
    EXPECT_EQ(getpixel(1, 1), 0u);
    setactivepage(2); // no such page
    EXPECT_EQ(ega().active(), 0);
}

TEST(GraphicsFailure, WithoutInitgraphTheFirstDriverCallEndsTheProgram) {
    pc_test::fresh_pc();
    int driver = EGA, mode = EGALO; // a mode the stand-in does not offer
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), -1);
    const std::string message = "\nBGI Error: Graphics not initialized (use 'initgraph')\n\n";
    EXPECT_EXIT(
        {
            setpalette(0, 5);
            line(0, 197, 640, 197);
        },
        testing::ExitedWithCode(255), testing::Eq(message));
    EXPECT_EXIT(setactivepage(1), testing::ExitedWithCode(255), testing::Eq(message));
    setpalette(0, 5); // nothing without the driver
    EXPECT_EQ(pc::machine().ega.palette(0), 0);
}

} // namespace
