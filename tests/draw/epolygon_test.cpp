/*
 * Checks how polygons are stored, copied, outlined and morphed by comparing SetPixel calls and
 * surfaces with expected ones. A Canvas supplies the surface and clears the log, set_points fills
 * a polygon, and outline_calls works out what a single outline should plot. For morphs, Frames
 * hooks the pause that ends a frame and keeps that frame's calls, screen and delay. The Canvas has
 * to be created before its Frames, and the log must not be cleared while a Frames is recording,
 * since Frames keeps an index into it.
 */
#include "draw/epolygon.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "canvas.h"
#include "draw/raster.h"
#include "win/sleep.h"

namespace {

// p must have room for all of pts: n restarts at 0 and counts up as the points are written, so it
// ends as the number of points given.
void set_points(Epolygon& p, std::initializer_list<Epoint> pts) {
    p.n = 0;
    for (const Epoint& e : pts)
        p.pnts[p.n++] = e;
}

// The SetPixel calls that drawpolygon makes for `pts` in colour c.
std::vector<Plot> outline_calls(std::initializer_list<Epoint> pts, std::uint32_t c) {
    Epolygon q(static_cast<int>(pts.size()));
    set_points(q, pts);
    // The log and col are shared with the running test, so both are put aside and restored. The
    // pixels themselves still land on the surface in ps1, so take any screen to be compared before
    // calling this.
    const std::vector<Plot> saved = plot_log();
    plot_log().clear();
    const std::uint32_t saved_col = col;
    col = c;
    drawpolygon(q);
    col = saved_col;
    std::vector<Plot> calls = plot_log();
    plot_log() = saved;
    return calls;
}

// Records each frame of a morph: the SetPixel calls of the frame and the screen at its pause.
struct Frames {
    // The hook holds this object's address, so a Frames must stay where it was built. Its
    // destructor removes the hook before the canvas, declared earlier, goes away.
    Frames(const Canvas& canvas) : canvas(canvas) {
        win::set_sleep_hook([this](DWORD ms) {
            pauses.push_back(ms);
            // The log grows through the whole morph, and the entries from `seen` on belong to this
            // frame. Calls logged before recording began are counted into the first frame.
            calls.push_back(std::vector<Plot>(
                plot_log().begin() + static_cast<std::ptrdiff_t>(seen), plot_log().end()));
            seen = plot_log().size();
            screens.push_back(this->canvas.pixels());
        });
    }
    ~Frames() { win::set_sleep_hook({}); }

    const Canvas& canvas;
    std::size_t seen = 0;
    std::vector<DWORD> pauses;
    std::vector<std::vector<Plot>> calls;
    std::vector<std::vector<win::Pixel>> screens;
};

TEST(Epolygon, GlobalsHaveRoomFor150Points) {
    EXPECT_EQ(fpol.n, 150);
    EXPECT_EQ(epol.n, 150);
    fpol.pnts[149] = {1, 2};
    epol.pnts[149] = {3, 4};
    EXPECT_EQ(fpol.pnts[149].x, 1);
    Epolygon none(-5);
    EXPECT_EQ(none.n, 0);
}

TEST(Epolygon, AssignmentCopiesPointsOnly) {
    Epolygon a(3), b(5);
    set_points(a, {{1, 2}, {3, 4}, {5, 6}});
    a.col = 0x111111;
    b.col = 0x222222;
    testing::internal::CaptureStderr();
    Epolygon& r = (b = a);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(&r, &b);
    // b keeps its own count of 5 although only three points arrive.
    EXPECT_EQ(b.n, 5);
    EXPECT_EQ(b.col, 0x222222u);
    EXPECT_EQ(b.pnts[2].x, 5);
    EXPECT_EQ(b.pnts[2].y, 6);
}

TEST(Epolygon, AssignmentIntoTooSmallATargetReportsAndCopiesWhatFits) {
    Epolygon big(4), small(2);
    set_points(big, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    testing::internal::CaptureStderr();
    small = big; // AddressSanitizer catches a write past the two points
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "operator= error");
    EXPECT_EQ(small.n, 2);
    EXPECT_EQ(small.pnts[1].x, 2);
}

// With the address space held to 512 MiB, room for 16 GiB of points cannot be had.
[[maybe_unused]] void allocate_under_a_small_limit() {
    // The limit applies to the whole process and would break later allocations, so this may run
    // only in the child process that EXPECT_EXIT starts.
    const rlimit limit{std::uint64_t{512} << 20, std::uint64_t{512} << 20};
    setrlimit(RLIMIT_AS, &limit);
    Epolygon huge(INT_MAX);
}

TEST(EpolygonDeathTest, NoMemoryEndsTheProgramWithItsMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    EXPECT_EXIT(allocate_under_a_small_limit(), testing::ExitedWithCode(1),
                "^oh! I'm sorry there is not enough memory$");
#endif
}

TEST(Drawpolygon, NothingBelowThreePoints) {
    Canvas canvas(1, 1);
    Epolygon p(3);
    for (std::initializer_list<Epoint> pts :
         {std::initializer_list<Epoint>{}, {{0, 0}}, {{0, 0}, {9, 4}}}) {
        set_points(p, pts);
        drawpolygon(p);
    }
    EXPECT_TRUE(plot_log().empty());
}

TEST(Drawpolygon, ClosingEdgeFirstThenTheEdgesInOrder) {
    Canvas canvas(1, 1);
    Epolygon p(3);
    set_points(p, {{0, 0}, {3, 0}, {0, 2}});
    col = 0x0000FF;
    drawpolygon(p);
    const std::vector<Pt> expected = {
        {0, 0}, {0, 1}, {0, 2},         // closing edge (0,0)-(0,2)
        {0, 0}, {1, 0}, {2, 0}, {3, 0}, // (0,0)-(3,0)
        {0, 2}, {1, 1}, {2, 0}, {3, 0}, // (3,0)-(0,2), walked left to right
    };
    EXPECT_EQ(plotted(), expected);
}

// A colour is blended as one whole number, not per channel, and the division drops the fraction
// towards zero. From 0xFF0000 to 0x0000FF, step 25 of 50 adds -8355712 (from -8355712.5) and gives
// 0x7F8080; the other way it adds 8355712 to 255 and gives 0x7F807F.
TEST(Morph, FrameTwentyFiveAndTheColoursInBothDirections) {
    struct Case {
        std::uint32_t col1, col2, at25;
    };
    for (const Case& c :
         std::vector<Case>{{0xFF0000, 0x0000FF, 0x7F8080}, {0x0000FF, 0xFF0000, 0x7F807F}}) {
        Canvas canvas(40, 40);
        Frames frames(canvas);
        Epolygon p1(3), p2(3);
        set_points(p1, {{10, 10}, {30, 10}, {10, 30}});
        set_points(p2, {{21, 30}, {5, 5}, {36, 38}});
        col = 0x123456;
        lcol = 0;
        EXPECT_EQ(Morph(p1, p2, c.col1, c.col2, 50, 600000), 1);
        ASSERT_EQ(frames.calls.size(), 51u);
        EXPECT_EQ(frames.pauses, std::vector<DWORD>(51, 30)); // 600000 stands for 30 ms
        // Each frame erases the one before in its colour and draws its own.
        std::vector<Plot> frame0 = outline_calls({{10, 10}, {30, 10}, {10, 30}}, c.col1);
        std::vector<Plot> expect0 = frame0;
        // Frame 0 first erases the starting outline, which is taken to be on the screen already,
        // and then draws the same outline again, hence the same calls twice.
        expect0.insert(expect0.end(), frame0.begin(), frame0.end());
        EXPECT_EQ(frames.calls[0], expect0);
        // Frame 25: (10,10) + 25 * (11, 20) / 50 = (15.5, 20) -> (15, 20).
        const std::vector<Plot> frame25 = outline_calls({{15, 20}, {17, 7}, {23, 34}}, c.at25);
        // Only the tail is compared, because the calls before it erase the outline of frame 24.
        EXPECT_EQ(
            std::vector<Plot>(frames.calls[25].end() - static_cast<std::ptrdiff_t>(frame25.size()),
                              frames.calls[25].end()),
            frame25);
        const std::vector<Plot> frame50 = outline_calls({{21, 30}, {5, 5}, {36, 38}}, c.col2);
        EXPECT_EQ(
            std::vector<Plot>(frames.calls[50].end() - static_cast<std::ptrdiff_t>(frame50.size()),
                              frames.calls[50].end()),
            frame50);
        EXPECT_EQ(col, 0x123456u);
        EXPECT_EQ(lcol, 0x123456u);
        EXPECT_EQ(GetROP2(canvas.hdc()), R2_COPYPEN);
    }
}

TEST(Morph, RefusesUnequalCountsAndStepCountsBelowOne) {
    Canvas canvas(20, 20);
    Frames frames(canvas);
    Epolygon p1(4), p2(5);
    set_points(p1, {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
    set_points(p2, {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {5, 12}});
    // col, lcol and the mode get values that differ from each other and from the defaults, so a
    // refused call that touched one of them would show.
    col = 0x42;
    lcol = 0x43;
    SetROP2(canvas.hdc(), R2_XORPEN);
    EXPECT_EQ(Morph(p1, p2, 0xFF, 0xFF00, 50, 600000), 0);
    EXPECT_EQ(Morph(p1, p1, 0xFF, 0xFF00, 0, 600000), 0);
    EXPECT_EQ(Morph(p1, p1, 0xFF, 0xFF00, -3, 600000), 0);
    EXPECT_TRUE(plot_log().empty());
    EXPECT_TRUE(frames.pauses.empty());
    EXPECT_EQ(col, 0x42u);
    EXPECT_EQ(lcol, 0x43u);
    EXPECT_EQ(GetROP2(canvas.hdc()), R2_XORPEN);
}

TEST(Morph, SmallPolygonsDrawNothingButStillPause) {
    Canvas canvas(20, 20);
    Frames frames(canvas);
    Epolygon p1(2), p2(2);
    set_points(p1, {{1, 1}, {9, 1}});
    set_points(p2, {{3, 3}, {9, 9}});
    EXPECT_EQ(Morph(p1, p2, 0xFF, 0xFF00, 50, 0), 1);
    EXPECT_TRUE(plot_log().empty());
    EXPECT_EQ(frames.pauses, std::vector<DWORD>(51, 0));
    EXPECT_EQ(Morph(p1, p2, 0xFF, 0xFF00, 4, -1), 1); // a negative count pauses 0 ms
    // Four steps make five frames, added to the 51 of the first morph.
    EXPECT_EQ(frames.pauses.size(), 56u);
    EXPECT_EQ(frames.pauses.back(), 0u);
}

// Write F for the first outline, E for the second and M for the moving one. From both (F^E), frame
// 1 erases F and draws M, leaving E^M; at frame 50 M equals E and the screen is blank. From blank,
// erasing F makes it appear, so the frames show F^M and the last one F^E, which is both again.
TEST(Morph, PlayAfterPlayAlternatesBetweenClearedAndBothOutlines) {
    Canvas canvas(60, 50);
    // As the polygon entry leaves them: each outline drawn once in XOR over the background.
    set_points(fpol, {{5, 5}, {40, 8}, {30, 40}, {8, 30}});
    set_points(epol, {{20, 10}, {55, 20}, {50, 45}, {12, 44}});
    fpol.col = 0x0000FF;
    epol.col = 0xFF0000;
    SetROP2(ps1.hdc, R2_XORPEN);
    col = fpol.col;
    drawpolygon(fpol);
    const std::vector<win::Pixel> first_only = canvas.pixels();
    col = epol.col;
    drawpolygon(epol);
    SetROP2(ps1.hdc, R2_COPYPEN);
    const std::vector<win::Pixel> both = canvas.pixels();
    const std::vector<win::Pixel> blank(60 * 50, 0);

    // The second outline alone, to tell what each frame shows.
    std::vector<win::Pixel> second_only;
    {
        Canvas scratch(60, 50);
        SetROP2(scratch.hdc(), R2_XORPEN);
        col = epol.col;
        drawpolygon(epol);
        second_only = scratch.pixels();
    }

    for (int play = 0; play < 4; ++play) {
        Frames frames(canvas);
        SetROP2(ps1.hdc, R2_XORPEN);
        Morph(fpol, epol, fpol.col, epol.col, 50, 600000);
        SetROP2(ps1.hdc, R2_COPYPEN);
        ASSERT_EQ(frames.screens.size(), 51u);
        const bool from_both = play % 2 == 0;
        // Frame 0 changes nothing. Every later frame shows one outline, in that frame's
        // colour, over what stays: the second polygon (from both) or the first (from a
        // cleared screen, where the erase of frame 1 brings it back).
        EXPECT_EQ(frames.screens[0], from_both ? both : blank) << "play " << play;
        const std::vector<win::Pixel>& stays = from_both ? second_only : first_only;
        for (int i = 1; i <= 50; ++i) {
            // The same whole-number blend as in the morph, in signed 64 bits so that a falling
            // colour would not wrap. Step 1 gives 255 + 16711425 / 50 = 334483.
            const std::int64_t c =
                std::int64_t{fpol.col} + i * (std::int64_t{epol.col} - fpol.col) / 50;
            const win::Pixel frame_colour = win::to_pixel(static_cast<COLORREF>(c));
            const std::vector<win::Pixel>& s = frames.screens[static_cast<std::size_t>(i)];
            int lit = 0;
            for (std::size_t k = 0; k < s.size(); ++k) {
                const win::Pixel moving = s[k] ^ stays[k];
                lit += moving != 0;
                // Points plotted an even number of times, such as corners shared by two edges,
                // cancel out, so 0 is allowed beside the frame's colour.
                ASSERT_TRUE(moving == 0 || moving == frame_colour)
                    << "play " << play << " frame " << i;
            }
            // Without a minimum of lit pixels, a frame that showed no moving outline would pass
            // the check above.
            EXPECT_GT(lit, 40) << "play " << play << " frame " << i;
        }
        EXPECT_EQ(frames.screens[50], from_both ? blank : both) << "play " << play;
        EXPECT_EQ(canvas.pixels(), from_both ? blank : both);
    }
}

} // namespace
