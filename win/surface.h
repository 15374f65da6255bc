// A pixel surface of the Win32 stand-in: the pixels of one top-level window (its children
// draw into the same pixels), or an off-screen surface for tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "win_types.h"

namespace win {

// Surface pixels are 0x00RRGGBB, the layout of the host's frames, so presenting a surface is
// a plain copy. COLORREF (0x00BBGGRR) converts with the two functions below.
using Pixel = std::uint32_t;

// The high byte of the COLORREF is dropped.
constexpr Pixel to_pixel(COLORREF c) {
    return __builtin_bswap32(c) >> 8; // 0x??BBGGRR -> 0xRRGGBB??: two instructions per pixel
}
constexpr COLORREF to_colorref(Pixel p) {
    return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

// How a written pixel combines with the one already there.
enum class Mix : std::uint8_t {
    Copy, // the new pixel replaces the old one
    Xor,  // old XOR new: writing the same pixel twice restores it
};

class Surface {
public:
    // A surface of width x height pixels (negative sizes count as 0), all `fill`.
    Surface(int width, int height, Pixel fill = 0);
    // Every DC that still draws into the surface is detached: it then draws nothing.
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const {
        return (static_cast<unsigned>(x) < static_cast<unsigned>(width_)) &
               (static_cast<unsigned>(y) < static_cast<unsigned>(height_));
    }
    // The pixel at (x, y); 0 outside the surface.
    Pixel at(int x, int y) const { return contains(x, y) ? pixels_[index(x, y)] : 0; }
    // All pixels, row by row from the top.
    std::span<const Pixel> pixels() const { return pixels_; }

    // The one place where win/ writes pixels: combines `p` with the pixel at (x, y) by `mix`.
    // A point outside the surface is discarded; returns whether it was inside.
    bool plot(int x, int y, Pixel p, Mix mix) {
        if (!contains(x, y))
            return false;
        Pixel& dst = pixels_[index(x, y)];
        dst = mix == Mix::Xor ? dst ^ p : p;
        ++writes_;
        return true;
    }

    // New size; the pixels both sizes share keep their value, new ones are `fill`.
    void resize(int width, int height, Pixel fill = 0);

    // Pixel writes since the surface was made (resizing counts as one).
    std::uint64_t writes() const { return writes_; }
    // Whether any pixel was written since the last call: the window system asks before it
    // presents, so that an unchanged screen is not rendered again.
    bool take_damage() {
        const bool d = writes_ != seen_;
        seen_ = writes_;
        return d;
    }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0, height_ = 0;
    std::vector<Pixel> pixels_;
    std::uint64_t writes_ = 0, seen_ = 0;
};

} // namespace win
