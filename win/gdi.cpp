// SetPixel, GetPixel, SetROP2 and GetROP2 over the DCs of win/dc.h.
#include <cstdint>

#include "win/dc.h"
#include "win_gdi.h"

namespace {

// The surface position of DC point (x, y), if it lies in the DC's area of a live surface.
bool locate(const win::DcState* dc, int x, int y, int& sx, int& sy)
{
    if (!dc || !dc->surface)
        return false;
    const std::int64_t px = std::int64_t{dc->origin.x} + x;
    const std::int64_t py = std::int64_t{dc->origin.y} + y;
    if (px < dc->clip.left || px >= dc->clip.right || py < dc->clip.top || py >= dc->clip.bottom)
        return false;
    sx = static_cast<int>(px);
    sy = static_cast<int>(py);
    return true;
}

} // namespace

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    win::DcState* dc = win::find_dc(hdc);
    int sx, sy;
    if (!locate(dc, x, y, sx, sy))
        return CLR_INVALID;
    color &= 0xFFFFFF;
    if (!dc->surface->plot(sx, sy, win::to_pixel(color), dc->mix))
        return CLR_INVALID; // the surface shrank below the area
    return color;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    const win::DcState* dc = win::find_dc(hdc);
    int sx, sy;
    if (!locate(dc, x, y, sx, sy) || !dc->surface->contains(sx, sy))
        return CLR_INVALID;
    return win::to_colorref(dc->surface->at(sx, sy));
}

int WINAPI SetROP2(HDC hdc, int rop2)
{
    win::DcState* dc = win::find_dc(hdc);
    if (!dc || (rop2 != R2_COPYPEN && rop2 != R2_XORPEN))
        return 0;
    const int previous = dc->mix == win::Mix::Xor ? R2_XORPEN : R2_COPYPEN;
    dc->mix = rop2 == R2_XORPEN ? win::Mix::Xor : win::Mix::Copy;
    return previous;
}

int WINAPI GetROP2(HDC hdc)
{
    const win::DcState* dc = win::find_dc(hdc);
    if (!dc)
        return 0;
    return dc->mix == win::Mix::Xor ? R2_XORPEN : R2_COPYPEN;
}
