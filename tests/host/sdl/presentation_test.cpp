#include "host/presentation.h"

#include "host/sdl/sdl_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace host {
namespace {

constexpr double kEga = 480.0 / 350.0; // 640 x 350 shown at 4:3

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

// The rule for other than square pixels, for any frame: a square one fills an area smaller
// than itself at its shape, and no picture is larger than its area.
TEST(Presentation, FitsAnyFrameToTheArea) {
    const Placement cases[] = {
        {716, 900, 461, 302, 1.0, {0, 215, 716, 469}},   // past 1:1, no whole multiple
        {300, 300, 700, 500, 1.0, {0, 43, 300, 214}},    // smaller than the frame
        {1400, 700, 640, 350, kEga, {233, 0, 933, 700}}, // as picture_rect: 2 rows each
        {100, 1, 640, 350, kEga, {49, 0, 1, 1}},         // one pixel at least
    };
    for (const Placement& c : cases) {
        Rect r = fitted_rect(c.out_w, c.out_h, c.frame_w, c.frame_h, c.aspect);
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
    EXPECT_EQ(at(640.5, 480.5), (std::vector<int>{320, 175}));
    EXPECT_EQ(at(1279.5, 959.5), (std::vector<int>{639, 349}));
    p = {100, 50, 700, 500};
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
    EXPECT_EQ(size(ega, 1366, 740), (std::vector<int>{640, 480}));
    EXPECT_EQ(size(ega, 0, 0), (std::vector<int>{640, 480}));
    EXPECT_EQ(size(win, 1920, 1040), (std::vector<int>{708, 487}));
}

using Pixels = std::vector<std::uint32_t>;

Pixels noise(int w, int h, std::uint32_t seed) {
    Pixels p(std::size_t(w) * std::size_t(h));
    for (auto& v : p) {
        seed = seed * 1664525u + 1013904223u;
        v = seed >> 8;
    }
    return p;
}

// The scaling rule written out plainly: the frame scaled up k times with hard edges into an
// image of its own, then sampled at each picture pixel's centre, mixing the two nearest image
// pixels on each axis (across first) with weights in 1/256.
Pixels reference_scale(const Pixels& frame, int fw, int fh, int pw, int ph) {
    int kx = (pw + fw - 1) / fw, ky = (ph + fh - 1) / fh, bw = fw * kx, bh = fh * ky;
    Pixels big(std::size_t(bw) * std::size_t(bh));
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            big[std::size_t(y) * bw + x] = frame[std::size_t(y / ky) * fw + x / kx];
    struct Sample {
        int at, weight;
    };
    auto sample = [](int i, int big_n, int out) { // u = (i + 1/2) * big_n / out - 1/2
        long long num = (2LL * i + 1) * big_n - out, den = 2LL * out;
        if (num <= 0)
            return Sample{0, 0};
        long long at = num / den;
        if (at >= big_n - 1)
            return Sample{big_n - 1, 0};
        return Sample{int(at), int((num % den * 512 + den) / (2 * den))};
    };
    auto channel_mix = [](std::uint32_t a, std::uint32_t b, int w) {
        std::uint32_t out = 0;
        for (int shift : {0, 8, 16}) {
            std::uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
            out |= ((ca * std::uint32_t(256 - w) + cb * std::uint32_t(w) + 128) >> 8) << shift;
        }
        return out;
    };
    Pixels out(std::size_t(pw) * std::size_t(ph));
    for (int y = 0; y < ph; ++y) {
        Sample sy = sample(y, bh, ph);
        int y1 = std::min(sy.at + 1, bh - 1);
        for (int x = 0; x < pw; ++x) {
            Sample sx = sample(x, bw, pw);
            int x1 = std::min(sx.at + 1, bw - 1);
            auto px = [&](int yy, int xx) { return big[std::size_t(yy) * bw + xx]; };
            std::uint32_t top = channel_mix(px(sy.at, sx.at), px(sy.at, x1), sx.weight);
            std::uint32_t bottom = channel_mix(px(y1, sx.at), px(y1, x1), sx.weight);
            out[std::size_t(y) * pw + x] = channel_mix(top, bottom, sy.weight);
        }
    }
    return out;
}

Pixels scaled(FrameScaler& s) {
    Pixels out(std::size_t(s.picture_width()) * std::size_t(s.picture_height()));
    s.write(0, s.picture_height(), 0, s.picture_width(), out.data(), s.picture_width());
    return out;
}

struct ScaleCase {
    int fw, fh, pw, ph;
};

// The pictures the host shows: the EGA screen in windows of many sizes, square-pixel frames at
// whole multiples, and small frames scaled up and down by every ratio.
std::vector<ScaleCase> scale_cases() {
    std::vector<ScaleCase> cases;
    for (int w = 100; w <= 2600; w += 137)
        for (int h : {80, 350, 479, 480, 700, 960, 1050, 1080, 1440}) {
            Rect p = picture_rect(w, h, 640, 350, kEga);
            cases.push_back({640, 350, p.width, p.height});
        }
    cases.push_back({708, 487, 708, 487});
    cases.push_back({708, 487, 1416, 974});
    for (int fw : {1, 2, 3, 7})
        for (int fh : {1, 2, 5})
            for (int pw = 1; pw <= 23; pw += 2)
                for (int ph = 1; ph <= 17; ph += 3)
                    cases.push_back({fw, fh, pw, ph});
    return cases;
}

TEST(Presentation, ScalerGivesThePixelsOfTheScalingRule) {
    std::uint32_t seed = 1;
    for (const ScaleCase& c : scale_cases()) {
        Pixels frame = noise(c.fw, c.fh, seed++);
        FrameScaler s(c.fw, c.fh, c.pw, c.ph);
        s.take_rows(frame.data(), 0, c.fh);
        ASSERT_EQ(scaled(s), reference_scale(frame, c.fw, c.fh, c.pw, c.ph))
            << c.fw << "x" << c.fh << " to " << c.pw << "x" << c.ph;
    }
}

TEST(Presentation, ScalerRedoesOnlyThePictureRowsOfChangedFrameRows) {
    for (const ScaleCase& c : {ScaleCase{640, 350, 1280, 960}, ScaleCase{640, 350, 1400, 1050},
                               ScaleCase{7, 5, 23, 11}, ScaleCase{7, 5, 3, 2}}) {
        Pixels frame = noise(c.fw, c.fh, 7);
        FrameScaler s(c.fw, c.fh, c.pw, c.ph);
        s.take_rows(frame.data(), 0, c.fh);
        Pixels before = scaled(s);
        int first = c.fh / 3, end = first + std::max(1, c.fh / 4);
        Pixels changed = noise(c.fw, end - first, 9);
        std::copy(changed.begin(), changed.end(), frame.begin() + std::ptrdiff_t(first) * c.fw);
        s.take_rows(frame.data(), first, end);
        Pixels after = scaled(s);
        EXPECT_EQ(after, reference_scale(frame, c.fw, c.fh, c.pw, c.ph)) << c.pw << "x" << c.ph;
        auto [y0, y1] = s.picture_rows(first, end);
        for (int y = 0; y < c.ph; ++y) {
            bool same = std::equal(after.begin() + std::ptrdiff_t(y) * c.pw,
                                   after.begin() + std::ptrdiff_t(y + 1) * c.pw,
                                   before.begin() + std::ptrdiff_t(y) * c.pw);
            if (y < y0 || y >= y1) {
                EXPECT_TRUE(same) << "row " << y << " of " << c.pw << "x" << c.ph;
            }
        }
        EXPECT_LT(y0, y1);
    }
}

// SDL's own renderer taking the same two steps (scaled up with hard edges to a target, then
// drawn to the picture with linear filtering), as the host does on a GPU, gives the same
// picture up to its rounding.
TEST(Presentation, ScalerMatchesTheRenderersTwoSteps) {
    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    for (const ScaleCase& c : {ScaleCase{640, 350, 1280, 960}, ScaleCase{640, 350, 640, 480},
                               ScaleCase{640, 350, 1400, 1050}, ScaleCase{640, 350, 1280, 700},
                               ScaleCase{640, 350, 933, 700}}) {
        Pixels frame = noise(c.fw, c.fh, 3);
        // Runs of equal pixels, as drawings have, and single pixels between them.
        for (std::size_t i = 0; i < frame.size(); ++i)
            if (i % 5 != 0)
                frame[i] = frame[i - i % 5];
        std::unique_ptr<SDL_Surface, SurfaceFree> target(
            SDL_CreateRGBSurfaceWithFormat(0, c.pw, c.ph, 32, SDL_PIXELFORMAT_RGB888));
        ASSERT_TRUE(target);
        RendererPtr r(SDL_CreateSoftwareRenderer(target.get()));
        ASSERT_TRUE(r);
        int bw = c.fw * ((c.pw + c.fw - 1) / c.fw), bh = c.fh * ((c.ph + c.fh - 1) / c.fh);
        TexturePtr tex(SDL_CreateTexture(r.get(), SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, c.fw, c.fh));
        TexturePtr big(
            SDL_CreateTexture(r.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, bw, bh));
        ASSERT_TRUE(tex && big);
        SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeNearest);
        SDL_SetTextureScaleMode(big.get(), SDL_ScaleModeLinear);
        SDL_UpdateTexture(tex.get(), nullptr, frame.data(), c.fw * 4);
        SDL_SetRenderTarget(r.get(), big.get());
        SDL_RenderCopy(r.get(), tex.get(), nullptr, nullptr);
        SDL_SetRenderTarget(r.get(), nullptr);
        SDL_RenderCopy(r.get(), big.get(), nullptr, nullptr);
        Pixels theirs(std::size_t(c.pw) * std::size_t(c.ph));
        ASSERT_EQ(
            SDL_RenderReadPixels(r.get(), nullptr, SDL_PIXELFORMAT_RGB888, theirs.data(), c.pw * 4),
            0);
        FrameScaler s(c.fw, c.fh, c.pw, c.ph);
        s.take_rows(frame.data(), 0, c.fh);
        Pixels ours = scaled(s);
        // SDL steps through the image in 16.16 fixed point, a little off by the end of a row.
        int worst = 0;
        double total = 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            for (int shift : {0, 8, 16}) {
                int d = std::abs(int(ours[i] >> shift & 0xFF) - int(theirs[i] >> shift & 0xFF));
                worst = std::max(worst, d);
                total += d;
            }
        EXPECT_LE(worst, 8) << c.pw << "x" << c.ph;
        EXPECT_LT(total / double(ours.size() * 3), 0.5) << c.pw << "x" << c.ph;
    }
}

TEST(Presentation, TurnsWindowsCursorMasksIntoSdlBits) {
    // One row of 10 pixels: transparent, black, white, inverted, then six more transparent ones.
    // AND 1 0 0 1 1 1 1 1 | 1 1 ; XOR 0 0 1 1 0 0 0 0 | 0 0
    Cursor c{10, 1, 0, 0, {0b10011111, 0b11000000}, {0b00110000, 0b00000000}};
    auto bits = sdl_cursor_bits(c);
    ASSERT_TRUE(bits);
    EXPECT_EQ(bits->width, 16);
    EXPECT_EQ(bits->data, (std::vector<std::uint8_t>{0b01010000, 0b00000000}));
    EXPECT_EQ(bits->mask, (std::vector<std::uint8_t>{0b01100000, 0b00000000}));

    c.and_mask.pop_back();
    EXPECT_FALSE(sdl_cursor_bits(c));
    EXPECT_FALSE(sdl_cursor_bits(Cursor{0, 1, 0, 0, {}, {}}));
}

} // namespace
} // namespace host
