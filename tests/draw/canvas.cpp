#include "canvas.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "draw/epolygon.h"
#include "draw/raster.h"
#include "win/sleep.h"

namespace {

// Before every test of the program, whatever it is called: the drawing core's globals as the
// program starts (draw/raster.cpp, draw/epolygon.cpp), no pause hook, an empty log. A test
// that changed them leaves nothing behind for the next, in any order.
class StartClean : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        col = 100;
        lcol = 100;
        ps1 = {};
        for (Epolygon* p : {&fpol, &epol}) {
            p->n = 150;
            p->col = 0;
            std::fill_n(p->pnts.get(), 150, Epoint{});
        }
        win::set_sleep_hook({});
        plot_log().clear();
    }
};

const bool start_clean = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new StartClean);
    return true;
}();

} // namespace

// The linker sends the drawing code's SetPixel calls here (-Wl,--wrap=SetPixel).
extern "C" COLORREF __real_SetPixel(HDC hdc, int x, int y, COLORREF color);
extern "C" COLORREF __wrap_SetPixel(HDC hdc, int x, int y, COLORREF color) {
    plot_log().push_back({x, y, color});
    return __real_SetPixel(hdc, x, y, color);
}

std::vector<Plot>& plot_log() {
    static std::vector<Plot> log;
    return log;
}

std::vector<Pt> plotted() {
    std::vector<Pt> pts;
    for (const Plot& p : plot_log())
        pts.push_back({p.x, p.y});
    return pts;
}

std::ostream& operator<<(std::ostream& os, const Plot& p) {
    return os << '(' << p.x << ',' << p.y << " #" << std::hex << p.c << std::dec << ')';
}

std::ostream& operator<<(std::ostream& os, const Pt& p) {
    return os << '(' << p.x << ',' << p.y << ')';
}

Canvas::Canvas(int width, int height, win::Pixel background)
    : surface(width, height, background), dc(surface, {0, 0, width, height}), previous_(ps1.hdc) {
    ps1.hdc = dc.handle();
    plot_log().clear();
}

Canvas::~Canvas() {
    ps1.hdc = previous_;
}
