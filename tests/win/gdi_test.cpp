/*
 * Checks the drawing calls and the surface they write to, without a window. A test builds a
 * Surface, opens a Dc on a rectangle of it, draws through the handle with Win32 calls, and then
 * reads the result back through the handle or directly from the surface. The two views differ in
 * colour layout and in origin, so expected values change form between them. The Sleep test stands
 * apart and uses a hook instead of waiting.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "win/dc.h"
#include "win/sleep.h"
#include "win/surface.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// A COLORREF keeps red in its low byte and a surface pixel keeps it in the third, so conversion
// swaps red and blue. The check with 0xFF000000 shows that the top byte is dropped on the way.
TEST(Colour, RgbMacrosAndPixelLayout) {
    const COLORREF c = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(c, 0x563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
    EXPECT_EQ(win::to_pixel(c), 0x123456u);
    EXPECT_EQ(win::to_colorref(0x123456u), c);
    EXPECT_EQ(win::to_pixel(0xFF000000u | c), 0x123456u);
}

TEST(SetPixel, CopyModeWritesTheColourAndReturnsIt) {
    win::Surface s(4, 3, 0x010203);
    win::Dc dc(s, {0, 0, 4, 3});
    EXPECT_EQ(GetROP2(dc.handle()), R2_COPYPEN);
    EXPECT_EQ(SetPixel(dc.handle(), 2, 1, 0xAB123456), 0x123456u); // high byte ignored
    EXPECT_EQ(s.at(2, 1), 0x563412u);
    EXPECT_EQ(GetPixel(dc.handle(), 2, 1), 0x123456u);
    EXPECT_EQ(s.at(1, 1), 0x010203u);
}

// 0x00FF00 xor 0xFF0000 gives 0xFFFF00, and the same xor again brings back 0x00FF00. SetROP2
// returns the mode it replaces, which is why the expected results lag one call behind.
TEST(SetPixel, XorModeCombinesWithTheOldPixelAndTwiceRestoresIt) {
    win::Surface s(2, 2, 0x00FF00);
    win::Dc dc(s, {0, 0, 2, 2});
    EXPECT_EQ(SetROP2(dc.handle(), R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(GetROP2(dc.handle()), R2_XORPEN);
    SetPixel(dc.handle(), 0, 0, kRed);
    EXPECT_EQ(s.at(0, 0), 0xFFFF00u);
    SetPixel(dc.handle(), 0, 0, kRed);
    EXPECT_EQ(s.at(0, 0), 0x00FF00u);
    EXPECT_EQ(SetROP2(dc.handle(), R2_COPYPEN), R2_XORPEN);
}

// A refused mode returns 0 and leaves the earlier one in force.
TEST(SetROP2, RefusesOtherModes) {
    win::Surface s(1, 1);
    win::Dc dc(s, {0, 0, 1, 1});
    EXPECT_EQ(SetROP2(dc.handle(), 6), 0);
    EXPECT_EQ(SetROP2(dc.handle(), 0), 0);
    EXPECT_EQ(GetROP2(dc.handle()), R2_COPYPEN);
}

TEST(SetPixel, PointsOutsideTheAreaOrSurfaceAreDiscarded) {
    win::Surface s(5, 5, 0);
    // DC points are relative to the area's corner (1, 1). Valid x is 0 to 1, and valid y is 0 to 3
    // because the surface ends at row 4, so DC (1, 3) is surface (2, 4).
    win::Dc dc(s, {1, 1, 3, 9}); // 2 wide, reaches below the surface
    struct Case {
        int x, y;
        bool inside;
    };
    // The extreme coordinates check that adding the area's origin cannot wrap round to a point
    // that counts as inside.
    for (const Case c : std::vector<Case>{{0, 0, true},
                                          {1, 3, true},
                                          {-1, 0, false},
                                          {2, 0, false},
                                          {0, -1, false},
                                          {0, 4, false},
                                          {0, 7, false},
                                          {INT_MAX, 0, false},
                                          {INT_MIN, INT_MIN, false}}) {
        EXPECT_EQ(SetPixel(dc.handle(), c.x, c.y, kRed) != CLR_INVALID, c.inside)
            << c.x << "," << c.y;
        EXPECT_EQ(GetPixel(dc.handle(), c.x, c.y) != CLR_INVALID, c.inside) << c.x << "," << c.y;
    }
    // The two inside cases hit different pixels, so a count of exactly 2 shows that the rejected
    // points wrote nothing elsewhere.
    int written = 0;
    for (win::Pixel p : s.pixels())
        written += p != 0;
    EXPECT_EQ(written, 2);
    EXPECT_EQ(s.at(1, 1), 0xFF0000u);
    EXPECT_EQ(s.at(2, 4), 0xFF0000u);
}

TEST(Dc, AreaAtAnOffsetMapsTheDcOrigin) {
    win::Surface s(10, 10, 0);
    win::Dc parent(s, {0, 0, 10, 10});
    // DC x 2 falls on surface x -2 + 2 = 0, while DC x 1 falls on -1 and is refused although it
    // lies within the area.
    win::Dc child(s, {-2, 3, 6, 8}); // partly left of the surface
    SetPixel(child.handle(), 2, 0, kRed);
    EXPECT_EQ(GetPixel(parent.handle(), 0, 3), kRed);
    EXPECT_EQ(SetPixel(child.handle(), 1, 0, kRed), CLR_INVALID);
    // Mix modes belong to each DC.
    SetROP2(child.handle(), R2_XORPEN);
    EXPECT_EQ(GetROP2(parent.handle()), R2_COPYPEN);
}

TEST(Dc, InvertedClipDrawsNothing) {
    win::Surface s(4, 4);
    win::Dc dc(s, {0, 0, 4, 4});
    // The clip is set directly in the DC's record, with left 3 beyond right 1. The loop also
    // covers a one-pixel border around the surface.
    win::find_dc(dc.handle())->clip = {3, 3, 1, 1}; // as an empty intersection may leave it
    for (int y = -1; y < 5; ++y)
        for (int x = -1; x < 5; ++x)
            EXPECT_EQ(SetPixel(dc.handle(), x, y, kRed), CLR_INVALID);
}

TEST(Dc, InvalidHandlesFailEveryCall) {
    win::Surface s(2, 2);
    HDC stale;
    {
        win::Dc dc(s, {0, 0, 2, 2});
        stale = dc.handle();
    }
    // A handle must therefore identify more than a slot, or the stale one would reach this DC.
    win::Dc reused(s, {0, 0, 2, 2}); // may take the same slot: the old handle stays invalid
    // A released handle, a null one and a made-up value must all fail in the same way.
    for (HDC h : {stale, HDC{}, reinterpret_cast<HDC>(std::uintptr_t{0x12345})}) {
        EXPECT_EQ(SetPixel(h, 0, 0, kRed), CLR_INVALID);
        EXPECT_EQ(GetPixel(h, 0, 0), CLR_INVALID);
        EXPECT_EQ(SetROP2(h, R2_XORPEN), 0);
        EXPECT_EQ(GetROP2(h), 0);
    }
    // The failed calls must have changed neither the pixels nor the mix mode of the live DC.
    EXPECT_EQ(s.at(0, 0), 0u);
    EXPECT_EQ(GetROP2(reused.handle()), R2_COPYPEN);
}

TEST(Dc, MovedDcKeepsItsHandleAndTheTableRunsOutCleanly) {
    win::Surface s(1, 1);
    std::vector<win::Dc> dcs;
    // Three more than the table holds, so the last ones get a null handle. The vector's growth
    // also relocates Dcs already made, whose handles must stay valid.
    for (int i = 0; i < win::kMaxDcs + 3; ++i)
        dcs.emplace_back(s, RECT{0, 0, 1, 1});
    int valid = 0;
    for (const win::Dc& dc : dcs)
        valid += win::find_dc(dc.handle()) != nullptr;
    EXPECT_GE(valid, win::kMaxDcs - 8); // others of this process may hold a few
    EXPECT_LE(valid, win::kMaxDcs);
    EXPECT_EQ(dcs.back().handle(), nullptr);
    // The move empties the source, so one handle never has two owners that would both release it.
    win::Dc moved = std::move(dcs.front());
    EXPECT_EQ(dcs.front().handle(), nullptr);
    EXPECT_EQ(SetPixel(moved.handle(), 0, 0, kRed), kRed);
    // Destroying the Dcs frees their slots, so a new one can be opened after the table was full.
    dcs.clear();
    win::Dc again(s, {0, 0, 1, 1});
    EXPECT_NE(again.handle(), nullptr);
}

TEST(Dc, DestroyedSurfaceDetachesItsDcs) {
    // Declared outside the block so that it outlives the surface. Drawing then fails, but the mix
    // mode can still be read because it belongs to the DC.
    win::Dc dc;
    {
        win::Surface s(2, 2);
        dc = win::Dc(s, {0, 0, 2, 2});
        EXPECT_EQ(SetPixel(dc.handle(), 1, 1, kRed), kRed);
    }
    EXPECT_EQ(SetPixel(dc.handle(), 1, 1, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc.handle(), 1, 1), CLR_INVALID);
    EXPECT_EQ(GetROP2(dc.handle()), R2_COPYPEN); // the DC itself lives on until released
}

TEST(Dc, FollowsItsSurfaceThroughResizes) {
    win::Surface s(4, 4);
    // The area may reach past the surface; the limit is whichever ends first at the time of the
    // call. DC (2, 2) is surface (3, 3), the last pixel at size 4, lost at size 2 and no bar to
    // drawing further out at size 8.
    win::Dc dc(s, {1, 1, 6, 6});
    EXPECT_EQ(SetPixel(dc.handle(), 2, 2, kRed), kRed);
    s.resize(2, 2);
    EXPECT_EQ(SetPixel(dc.handle(), 2, 2, kRed), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc.handle(), 0, 0, kRed), kRed);
    s.resize(8, 8);
    EXPECT_EQ(SetPixel(dc.handle(), 4, 4, kRed), kRed); // the area's last pixel
    EXPECT_EQ(SetPixel(dc.handle(), 5, 4, kRed), CLR_INVALID);
    EXPECT_EQ(s.at(5, 5), 0xFF0000u);
}

TEST(Surface, ResizeKeepsSharedPixelsAndPlotReportsDamage) {
    win::Surface s(3, 2, 7);
    EXPECT_FALSE(s.take_damage());
    EXPECT_TRUE(s.plot(2, 1, 9, win::Mix::Copy));
    EXPECT_FALSE(s.plot(3, 0, 9, win::Mix::Copy));
    // 7 xor 9 is 14, the first value expected after the resize. The refused plot before it does
    // not count as a write.
    EXPECT_TRUE(s.plot(0, 0, 9, win::Mix::Xor));
    EXPECT_EQ(s.writes(), 2u);
    EXPECT_TRUE(s.take_damage());
    // Taking the damage clears it, so a second call finds none.
    EXPECT_FALSE(s.take_damage());
    // Column 2 is cut off, together with the 9 plotted there, and the added third row gets the
    // fill value 5.
    s.resize(2, 3, 5);
    EXPECT_EQ(std::vector<win::Pixel>(s.pixels().begin(), s.pixels().end()),
              (std::vector<win::Pixel>{14, 7, 7, 7, 5, 5}));
    // Growing back does not revive the lost 9: the regained column holds the new fill value 1.
    s.resize(3, 2, 1);
    EXPECT_EQ(s.at(2, 1), 1u);
    EXPECT_EQ(s.at(1, 1), 7u);
    // A negative width is treated as 0, leaving no pixel to plot.
    win::Surface empty(-4, 2);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_FALSE(empty.plot(0, 0, 1, win::Mix::Copy));
}

TEST(Sleep, GoesThroughTheHook) {
    std::vector<DWORD> slept;
    win::set_sleep_hook([&](DWORD ms) { slept.push_back(ms); });
    Sleep(30);
    Sleep(0);
    // The hook refers to the local vector, so it must be removed before the test returns. The
    // Sleep after it is not recorded.
    win::set_sleep_hook({});
    Sleep(0); // real time again: returns at once
    EXPECT_EQ(slept, (std::vector<DWORD>{30, 0}));
}

} // namespace
