// Device contexts of the Win32 stand-in. A DC draws into a surface through an area of it:
// the DC's (0, 0) is the area's top-left corner, and points outside the area (or outside the
// surface) are discarded. The window system makes one for a window's client area, e.g. a
// child dialog's client area inside its parent's surface at an offset.
#pragma once

#include <array>
#include <cstdint>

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
    // Coordinates are held within +-2^30.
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

// What a valid DC draws into. `area` is the DC's area in surface pixels (its top-left corner
// is the DC's (0, 0)); `clip` is the part of it inside the surface, kept so when the surface
// is resized. The window system may narrow `clip` further, within `area`. Once the surface
// is destroyed, `surface` is null and `clip` empty.
struct DcState {
    Surface* surface = nullptr;
    RECT area{};
    RECT clip{};
    Mix mix = Mix::Copy;
};

namespace detail {
// A fixed table of trivially destructible slots, usable from any static constructor or
// destructor. A handle is (generation << 8) | slot, and a live slot holds its handle. Since
// generations start at 1 no handle is null, and a reused slot gets a new generation, so a
// stale handle fails.
inline constexpr std::uintptr_t kNoHandle = ~std::uintptr_t{0};
struct DcSlot {
    DcState state;
    std::uintptr_t handle = kNoHandle;
    std::uint16_t generation = 0;
};
static_assert(kMaxDcs == 256, "handles keep the slot number in their low 8 bits");
extern constinit std::array<DcSlot, kMaxDcs> dc_slots;
} // namespace detail

// The state of a valid DC, or null for null, stale and made-up handles. Inline: SetPixel
// looks its DC up once per pixel.
inline DcState* find_dc(HDC hdc) {
    const auto value = reinterpret_cast<std::uintptr_t>(hdc);
    detail::DcSlot& slot = detail::dc_slots[value & 0xFF];
    return slot.handle == value ? &slot.state : nullptr;
}

// Detaches every DC that draws into `surface` (its destructor calls this).
void detach_dcs(const Surface& surface);
// Clips every DC that draws into `surface` to its new size (Surface::resize calls this).
void clip_dcs(const Surface& surface);

} // namespace win
