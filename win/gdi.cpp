// SetPixel, GetPixel, SetROP2 and GetROP2 over the DCs of win/dc.h.
#include "win/dc.h"
#include "win_gdi.h"

namespace {

// The surface position of DC point (x, y), if it lies in the DC's clip. The sum wraps in
// 32 bits: with areas held within +-2^30, a wrapped sum lies near -2^31, far outside any clip.
bool locate(const win::DcState* dc, int x, int y, int& sx, int& sy) {
    if (!dc)
        return false;
    sx = static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(dc->area.left));
    sy = static_cast<int>(static_cast<unsigned>(y) + static_cast<unsigned>(dc->area.top));
    const RECT& c = dc->clip;
    // & rather than &&: one branch instead of four, in the hottest path of the stand-in
    return (sx >= c.left) & (sx < c.right) & (sy >= c.top) & (sy < c.bottom);
}

} // namespace

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    win::DcState* dc = win::find_dc(hdc);
    int sx, sy;
    if (!locate(dc, x, y, sx, sy))
        return CLR_INVALID;
    color &= 0xFFFFFF;
    dc->surface->plot(sx, sy, win::to_pixel(color), dc->mix);
    return color;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    const win::DcState* dc = win::find_dc(hdc);
    int sx, sy;
    if (!locate(dc, x, y, sx, sy))
        return CLR_INVALID;
    return win::to_colorref(dc->surface->at(sx, sy));
}

int WINAPI SetROP2(HDC hdc, int rop2) {
    win::DcState* dc = win::find_dc(hdc);
    if (!dc || (rop2 != R2_COPYPEN && rop2 != R2_XORPEN))
        return 0;
    const int previous = dc->mix == win::Mix::Xor ? R2_XORPEN : R2_COPYPEN;
    dc->mix = rop2 == R2_XORPEN ? win::Mix::Xor : win::Mix::Copy;
    return previous;
}

int WINAPI GetROP2(HDC hdc) {
    const win::DcState* dc = win::find_dc(hdc);
    if (!dc)
        return 0;
    return dc->mix == win::Mix::Xor ? R2_XORPEN : R2_COPYPEN;
}
