/*
 * Checks the arithmetic between a program's frame and the window showing it, with plain numbers
 * and no window opened. One rectangle links the first two tests: the placement computed from
 * output size, frame size and pixel shape is the kind of rectangle that later turns mouse
 * positions back into frame pixels. The rest covers the initial window size and cursor masks.
 */
#include "host/presentation.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr double kEga = 480.0 / 350.0; // 640 x 350 shown at 4:3

// aspect is a pixel's height over its width: 350 rows times 480/350 stand as high as 480 square
// pixels.
struct Placement {
    int out_w, out_h, frame_w, frame_h;
    double aspect;
    Rect picture;
};

TEST(Presentation, PlacesTheFrameAtItsShape) {
    const Placement cases[] = {
        {1280, 960, 640, 350, kEga, {0, 0, 1280, 960}}, // fills the default window
        {640, 480, 640, 350, kEga, {0, 0, 640, 480}},
        {1920, 1080, 640, 350, kEga, {260, 15, 1400, 1050}}, // 3 rows each, within 10 % of 1080
        {1600, 960, 640, 350, kEga, {160, 0, 1280, 960}},    // centred
        {1400, 700, 640, 350, kEga, {233, 0, 933, 700}},     // exactly 2 rows each
        {700, 500, 700, 500, 1.0, {0, 0, 700, 500}},         // square pixels: 1:1
        {1500, 1100, 700, 500, 1.0, {50, 50, 1400, 1000}},   // a whole multiple
        {900, 700, 700, 500, 1.0, {100, 100, 700, 500}},     // no fractions
        {600, 400, 700, 500, 1.0, {0, 0, 700, 500}}, // smaller window: 1:1 from the top left
    };
    for (const Placement& c : cases) {
        Rect r = picture_rect(c.out_w, c.out_h, c.frame_w, c.frame_h, c.aspect);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
                  (std::vector<int>{c.picture.x, c.picture.y, c.picture.width, c.picture.height}))
            << c.out_w << "x" << c.out_h;
    }
}

TEST(Presentation, MapsWindowPointsToFramePixels) {
    Rect p{0, 0, 1280, 960};
    auto at = [&](double x, double y) {
        Point f = frame_point(p, 640, 350, x, y);
        return std::vector<int>{f.x, f.y};
    };
    EXPECT_EQ(at(0.5, 0.5), (std::vector<int>{0, 0}));
    // 640.5 * 640 / 1280 = 320.25 and 480.5 * 350 / 960 = 175.18, both rounded down.
    EXPECT_EQ(at(640.5, 480.5), (std::vector<int>{320, 175}));
    EXPECT_EQ(at(1279.5, 959.5), (std::vector<int>{639, 349}));
    p = {100, 50, 700, 500};
    // 99.5 - 100 = -0.5 must round down to -1; cutting towards zero would hit column 0, inside the
    // frame.
    EXPECT_EQ(frame_point(p, 700, 500, 99.5, 49.5).x, -1); // left of the picture: outside the frame
    EXPECT_EQ(frame_point(p, 700, 500, 99.5, 49.5).y, -1);
    EXPECT_EQ(frame_point(p, 700, 500, 130.5, 60.5).x, 30);
}

TEST(Presentation, ChoosesTheFirstWindowSize) {
    auto size = [](ScreenSize s, int w, int h) {
        Point p = default_window_size(s, w, h);
        return std::vector<int>{p.x, p.y};
    };
    ScreenSize ega{640, 350, kEga}, win{708, 487, 1.0};
    EXPECT_EQ(size(ega, 1920, 1040), (std::vector<int>{1280, 960}));
    EXPECT_EQ(size(ega, 1280, 1024), (std::vector<int>{1280, 960}));
    // 1280 x 960 is too high for 740 rows, so the half size is taken.
    EXPECT_EQ(size(ega, 1366, 740), (std::vector<int>{640, 480}));
    EXPECT_EQ(size(ega, 0, 0), (std::vector<int>{640, 480}));
    // Twice the size, 1416 x 974, would fit too, but square pixels start at 1:1.
    EXPECT_EQ(size(win, 1920, 1040), (std::vector<int>{708, 487}));
}

TEST(Presentation, TurnsWindowsCursorMasksIntoSdlBits) {
    // One row of 10 pixels: transparent, black, white, inverted, then six more transparent ones.
    // AND 1 0 0 1 1 1 1 1 | 1 1 ; XOR 0 0 1 1 0 0 0 0 | 0 0
    Cursor c{10, 1, 0, 0, {0b10011111, 0b11000000}, {0b00110000, 0b00000000}};
    auto bits = sdl_cursor_bits(c);
    ASSERT_TRUE(bits);
    // Rows are padded from 10 pixels to whole bytes. The padding's AND bits are 0 here, which
    // would read as opaque black, so both results must clear them.
    EXPECT_EQ(bits->width, 16);
    EXPECT_EQ(bits->data, (std::vector<std::uint8_t>{0b01010000, 0b00000000}));
    EXPECT_EQ(bits->mask, (std::vector<std::uint8_t>{0b01100000, 0b00000000}));

    // A 10-pixel row needs two bytes in each mask.
    c.and_mask.pop_back();
    EXPECT_FALSE(sdl_cursor_bits(c));
    EXPECT_FALSE(sdl_cursor_bits(Cursor{0, 1, 0, 0, {}, {}}));
}

} // namespace
} // namespace host
