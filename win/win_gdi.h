// Device contexts and pixel drawing of the Win32 subset. An HDC draws into a pixel surface
// (win/surface.h) through an area of it, with the DC's (0, 0) at the area's top-left corner.
// Points outside that area are discarded. A DC starts in copy mode (R2_COPYPEN).
#pragma once

#include "win_types.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Mix modes: the new pixel is the pen colour (copy) or the old pixel XOR the pen colour.
// These two are the ones the stand-in offers.
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_COPYPEN = 13;

// The functions have C linkage, as in Win32.
extern "C" {

// Plots one pixel in `color` (the high byte is ignored) under the DC's mix mode. Returns the
// colour set (the display shows every 24-bit colour exactly), or CLR_INVALID when the point
// lies outside the DC's area or the DC is not valid.
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
// The colour of one pixel, or CLR_INVALID outside the DC's area or for an invalid DC.
COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
// Sets the mix mode and returns the previous one; returns 0 and changes nothing for an
// invalid DC or a mode other than R2_COPYPEN and R2_XORPEN.
int WINAPI SetROP2(HDC hdc, int rop2);
// The DC's mix mode, or 0 for an invalid DC.
int WINAPI GetROP2(HDC hdc);

} // extern "C"
