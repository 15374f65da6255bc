// Device contexts of the Win32 stand-in. A DC draws into a surface through an area of it:
// the DC's (0, 0) is the area's top-left corner, and points outside the area (or outside the
// surface) are discarded. The window system makes one for a window's client area, e.g. a
// child dialog's client area inside its parent's surface at an offset.
#pragma once

#include "win/surface.h"
#include "win_types.h"

namespace win {

// At most this many DCs exist at once; making one more gives a Dc without a handle, as
// GetDC fails on Win32 when it runs out.
inline constexpr int kMaxDcs = 256;

// Owns one DC and its handle. The DC starts in copy mode. Once the Dc is destroyed its handle
// is invalid: calls with it fail as they do with any invalid DC.
class Dc {
public:
    Dc() = default; // no DC: handle() is null
    // `area` in surface pixels (right and bottom exclusive); it may reach outside the surface.
    Dc(Surface& surface, const RECT& area);
    ~Dc();
    Dc(Dc&& other) noexcept;
    Dc& operator=(Dc&& other) noexcept;
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    HDC handle() const { return handle_; }

private:
    HDC handle_ = nullptr;
};

// What a valid DC draws into. `surface` is null once the surface has been destroyed.
struct DcState {
    Surface* surface = nullptr;
    POINT origin{};   // surface position of the DC's (0, 0)
    RECT clip{};      // the area within the surface, in surface pixels
    Mix mix = Mix::Copy;
};

// The state of a valid DC, or null for null, stale and made-up handles.
DcState* find_dc(HDC hdc);

// Detaches every DC that draws into `surface` (its destructor calls this).
void detach_dcs(const Surface& surface);

} // namespace win
