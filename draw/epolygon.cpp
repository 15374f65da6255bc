#include "draw/epolygon.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "draw/raster.h"

static_assert(sizeof(Epoint) == 8, "a point is two 32-bit integers");

Epolygon fpol(150);
Epolygon epol(150);

Epolygon::Epolygon(int n) : n(n < 0 ? 0 : n), col(0), pnts(new (std::nothrow) Epoint[this->n]) {
    if (!pnts) {
        std::fputs("oh! I'm sorry there is not enough memory", stderr);
        std::exit(1);
    }
}

Epolygon& Epolygon::operator=(const Epolygon& p) {
    int count = p.n;
    if (n < p.n) {
        std::fputs("operator= error", stderr);
        count = n; // only the points that fit
    }
    for (int i = 0; i < count; i++)
        pnts[i] = p.pnts[i];
    return *this;
}

void drawpolygon(const Epolygon& p) {
    if (p.n < 3)
        return;
    drawline(p.pnts[0].x, p.pnts[0].y, p.pnts[p.n - 1].x, p.pnts[p.n - 1].y);
    Epoint prev = p.pnts[0];
    for (int i = 0; i < p.n; i++) {
        drawline(prev.x, prev.y, p.pnts[i].x, p.pnts[i].y);
        prev = p.pnts[i];
    }
}

// One coordinate of frame i: from a towards b, truncated toward zero.
static std::int32_t between(std::int32_t a, std::int32_t b, int i, int n) {
    return static_cast<std::int32_t>(static_cast<double>(std::int64_t{b} - a) * i / n + a);
}

int Morph(Epolygon& p1, Epolygon& p2, std::uint32_t col1, std::uint32_t col2, int n, long del) {
    if (p2.n != p1.n || n < 1)
        return 0;
    Epolygon p(p1.n);
    p = p1;
    lcol = col;
    SetROP2(ps1.hdc, R2_XORPEN);
    col = col1;
    for (int i = 0; i <= n; i++) {
        drawpolygon(p); // removes the previous frame (frame 0 is drawn twice: no change)
        for (int j = 0; j < p1.n; j++) {
            p.pnts[j].x = between(p1.pnts[j].x, p2.pnts[j].x, i, n);
            p.pnts[j].y = between(p1.pnts[j].y, p2.pnts[j].y, i, n);
        }
        // The packed value as one signed number: carries run from one channel into the next.
        col = static_cast<std::uint32_t>(std::int64_t{col1} +
                                         i * (std::int64_t{col2} - std::int64_t{col1}) / n);
        drawpolygon(p);
        // The pause: del counts twenty-thousandths of a millisecond, so Play's 600000 waits
        // 30 ms a frame and its 51 frames take about 1.5 s. Sleep shows the frame first.
        Sleep(del > 0 ? static_cast<DWORD>(del / 20000) : 0);
    }
    col = lcol;
    SetROP2(ps1.hdc, R2_COPYPEN);
    return 1;
}
