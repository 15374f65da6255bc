#include "draw/raster.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

std::uint32_t col = 100;
std::uint32_t lcol = 100;
PAINTSTRUCT ps1;

void setpixel(int x, int y) {
    SetPixel(ps1.hdc, x, y, col);
}

void drawline(int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2)
        return;
    // Differences in 64 bits: no coordinate pair can overflow them.
    if (std::llabs(std::int64_t{y2} - y1) > std::llabs(std::int64_t{x2} - x1))
        drawyline(x1, y1, x2, y2);
    else
        drawxline(x1, y1, x2, y2);
}

// Walks x from left to right; y moves one step whenever the error p reaches dx.
void drawxline(int x1, int y1, int x2, int y2) {
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // In 64 bits: no coordinate pair can overflow the differences or the walk.
    const std::int64_t dx = std::int64_t{x2} - x1;
    const std::int64_t dy = std::llabs(std::int64_t{y2} - y1);
    const int step = y1 > y2 ? -1 : 1;
    std::int64_t p = 0;
    std::int64_t y = y1;
    for (std::int64_t x = x1; x <= x2; x++) {
        p += dy;
        if (p >= dx) {
            y += step;
            if (dx != 0) // only a caller other than drawline passes dx = 0, for one pixel
                p %= dx;
        }
        setpixel(static_cast<int>(x), static_cast<int>(y));
    }
}

// drawxline with x and y exchanged.
void drawyline(int x1, int y1, int x2, int y2) {
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const std::int64_t dy = std::int64_t{y2} - y1;
    const std::int64_t dx = std::llabs(std::int64_t{x2} - x1);
    const int step = x1 > x2 ? -1 : 1;
    std::int64_t p = 0;
    std::int64_t x = x1;
    for (std::int64_t y = y1; y <= y2; y++) {
        p += dx;
        if (p >= dy) {
            x += step;
            if (dy != 0)
                p %= dy;
        }
        setpixel(static_cast<int>(x), static_cast<int>(y));
    }
}

// Midpoint circle with the increments 4 * xk + 1 and -4 * yk (not the textbook 2 * ...),
// which gives this program's own pixel choices.
void drawcircle(int x0, int y0, int r) {
    std::int64_t xk = 0, yk = r, pk = 1 - std::int64_t{r};
    while (yk >= xk) {
        const int x = static_cast<int>(xk), y = static_cast<int>(yk);
        setpixel(x0 + x, y0 + y);
        setpixel(x0 - x, y0 + y);
        setpixel(x0 + x, y0 - y);
        setpixel(x0 - x, y0 - y);
        setpixel(x0 + y, y0 + x);
        setpixel(x0 + y, y0 - x);
        setpixel(x0 - y, y0 + x);
        setpixel(x0 - y, y0 - x);
        if (pk >= 0) {
            yk -= 1;
            pk -= 4 * yk;
        }
        xk += 1;
        pk += 4 * xk + 1;
    }
}

// Midpoint ellipse in two regions, one decision carried through both. The classic form keeps
// two accumulators, p1k (from rx² * ry, growing by 2 * ykr2x) and p2k (from ry² + rx² / 4,
// growing by 2 * xkr2y + ry²), and compares them. They grow towards rx² * ry², past 64 bits
// for large radii, so only their difference dk = p2k - p1k is kept: the same comparisons,
// the same pixels, and every value stays exact in 64 bits for half-axes up to 65535.
void drawellipse(int x0, int y0, int rx, int ry) {
    if (rx == 0 && ry == 0)
        return;
    const std::int64_t r2x = std::int64_t{rx} * rx;
    const std::int64_t r2y = std::int64_t{ry} * ry;
    std::int64_t ykr2x = ry * r2x; // rx² * yk
    std::int64_t xkr2y = 0;        // ry² * xk
    std::int64_t dk = r2y + r2x / 4 - r2x * ry;
    std::int64_t xk = 0, yk = ry;

    const auto plot4 = [&] {
        const int x = static_cast<int>(xk), y = static_cast<int>(yk);
        setpixel(x0 + x, y0 + y);
        setpixel(x0 - x, y0 + y);
        setpixel(x0 + x, y0 - y);
        setpixel(x0 - x, y0 - y);
    };

    // Region 1: x steps every time, y when the decision is not negative.
    while (ykr2x >= xkr2y) {
        plot4();
        if (dk >= 0) {
            ykr2x -= r2x;
            yk -= 1;
            dk -= 2 * ykr2x;
        }
        xk += 1;
        xkr2y += r2y;
        dk += 2 * xkr2y + r2y;
    }
    // Region 2: y steps every time, x only when the decision is negative.
    while (yk >= 0) {
        plot4();
        if (dk < 0) {
            xkr2y += r2y;
            xk += 1;
            dk += 2 * xkr2y;
        }
        yk -= 1;
        ykr2x -= r2x;
        dk += r2x - 2 * ykr2x;
    }
}

void FillRect(int x1, int x2, int y1, int y2, std::uint32_t c) {
    lcol = col;
    col = c;
    for (std::int64_t x = x1; x <= x2; x++)
        drawline(static_cast<int>(x), y1, static_cast<int>(x), y2);
    col = lcol;
}

void cls() {
    const std::uint32_t lastcol = col;
    col = 0;
    for (int y = 0; y <= 200; y++)
        drawline(0, y, 350, y);
    col = lastcol;
}
