/*
 * Draws lines, circles and flood fills on one page of a Target, taking 64-bit screen coordinates
 * so that far-off points do not overflow. Lines and circles hand each pixel to target.plot, after
 * first skipping what the clip rectangle shows to be out of reach. The flood fill reads and writes
 * the page directly, so it keeps its own coordinates inside the clip rectangle. No state is kept
 * between calls.
 */
#include "dosgfx/raster.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dosgfx {

void draw_line(const Target& target, std::int64_t x1, std::int64_t y1, std::int64_t x2,
               std::int64_t y2, std::uint8_t colour) {
    // Walk the major axis u upwards; the minor axis v follows the nearest pixel:
    // v(u) = v1 + sv * floor(((u - u1) * 2dv + du) / 2du).
    const bool x_major = (x2 > x1 ? x2 - x1 : x1 - x2) >= (y2 > y1 ? y2 - y1 : y1 - y2);
    std::int64_t u1 = x_major ? x1 : y1, v1 = x_major ? y1 : x1;
    std::int64_t u2 = x_major ? x2 : y2, v2 = x_major ? y2 : x2;
    // Sorting the ends makes both directions run the same sums, so a tie between two pixels falls
    // the same way and the line matches its reverse.
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const ClipRect& c = target.clip;
    const std::int64_t u_lo = x_major ? c.left : c.top, u_hi = x_major ? c.right : c.bottom;
    const std::int64_t first = std::max(u1, u_lo), last = std::min(u2, u_hi);
    if (first > last)
        return;

    auto plot = [&](std::int64_t u, std::int64_t v) {
        if (x_major)
            target.plot(u, v, colour);
        else
            target.plot(v, u, colour);
    };
    const std::int64_t du = u2 - u1;
    // du is the longer extent, so zero means both ends are one point; returning here also avoids
    // dividing by zero below.
    if (du == 0) {
        plot(u1, v1);
        return;
    }
    const std::int64_t dv = v2 > v1 ? v2 - v1 : v1 - v2;
    const std::int64_t sv = v2 >= v1 ? 1 : -1;
    // Jump straight to the first column inside the clip rectangle; 128 bits hold the product
    // for any int end points.
    const __int128 start = __int128(first - u1) * (2 * dv) + du;
    // From (-4, 0) to (4, 4) with the clip starting at column 0: du = 8, dv = 4, start = 4 * 8 + 8
    // = 40, so q = 2 and r = 8, and the first pixel is (0, 2). start is never negative, so the
    // division rounds down as the formula needs.
    std::int64_t q = std::int64_t(start / (2 * du));
    std::int64_t r = std::int64_t(start % (2 * du));
    for (std::int64_t u = first; u <= last; ++u) {
        plot(u, v1 + sv * q);
        r += 2 * dv;
        // One subtraction is enough, because dv <= du means r grows by at most 2 * du per step.
        if (r >= 2 * du) {
            r -= 2 * du;
            ++q;
        }
    }
}

void draw_circle(const Target& target, std::int64_t cx, std::int64_t cy, std::int64_t radius,
                 std::uint8_t colour) {
    if (radius < 0)
        return;
    const ClipRect& c = target.clip;
    if (cx + radius < c.left || cx - radius > c.right || cy + radius < c.top ||
        cy - radius > c.bottom)
        return;
    // Walks one eighth of the circle, from the top to the diagonal, and mirrors it. The sign of d
    // tells whether the midpoint between the two candidate pixels lies inside the circle. Radius 2
    // gives (0, 2) with d = -1, then (1, 2) with d = 2, then stops at x = 2, y = 1.
    std::int64_t x = 0, y = radius, d = 1 - radius;
    while (x <= y) {
        target.plot(cx + x, cy + y, colour);
        target.plot(cx - x, cy + y, colour);
        target.plot(cx + x, cy - y, colour);
        target.plot(cx - x, cy - y, colour);
        target.plot(cx + y, cy + x, colour);
        target.plot(cx - y, cy + x, colour);
        target.plot(cx + y, cy - x, colour);
        target.plot(cx - y, cy - x, colour);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            // Uses y before it is decremented; swapping these two lines would change the shape.
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

void flood_fill(const Target& target, std::int64_t x, std::int64_t y, std::uint8_t fill,
                std::uint8_t border) {
    const ClipRect& c = target.clip;
    if (!c.contains(x, y))
        return;
    const int width = c.right - c.left + 1;
    // Pixels already filled; the fill colour may equal colours inside the area.
    std::vector<bool> done(std::size_t(width) * (c.bottom - c.top + 1));
    // Callers must keep px and py inside the clip rectangle, since the index is not checked.
    // Without `done`, pixels filled in a non-border colour would look open again and the loop
    // would never end.
    auto open = [&](int px, int py) {
        return !done[std::size_t(py - c.top) * width + (px - c.left)] &&
               target.ega.get(target.page, px, py) != border;
    };
    std::vector<std::pair<int, int>> seeds{{int(x), int(y)}};
    while (!seeds.empty()) {
        auto [sx, sy] = seeds.back();
        seeds.pop_back();
        // Several spans can seed the same run, so a seed may already be filled by the time it is
        // popped.
        if (!open(sx, sy))
            continue;
        int left = sx, right = sx;
        while (left > c.left && open(left - 1, sy))
            --left;
        while (right < c.right && open(right + 1, sy))
            ++right;
        for (int px = left; px <= right; ++px) {
            done[std::size_t(sy - c.top) * width + (px - c.left)] = true;
            target.ega.put(target.page, px, sy, fill);
        }
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < c.top || ny > c.bottom)
                continue;
            // Open columns 3 to 5 and 8 to 9 give seeds at 3 and 8 only. A run that begins left of
            // the span is seeded at `left` and widened when popped.
            for (int px = left; px <= right; ++px) {
                // One seed for each run of open pixels next to the span.
                if (open(px, ny) && (px == left || !open(px - 1, ny)))
                    seeds.emplace_back(px, ny);
            }
        }
    }
}

} // namespace dosgfx
