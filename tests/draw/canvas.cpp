#include "canvas.h"

#include "draw/raster.h"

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
