// The EGA of the PC stand-in in its 640 x 350, 16-colour mode: two pages of colour indices,
// sixteen palette registers of six-bit values, the page drawn on (active) and the page shown
// (visual). Writes that change what is shown mark the screen damaged; the machine passes
// that on to the host before it next waits.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "host/host.h"

namespace pc {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;
inline constexpr int kPages = 2;
// 640 x 350 shown at 4:3: each pixel is (640 / 350) * (3 / 4) times as tall as wide.
inline constexpr double kPixelAspect = (640.0 / 350.0) * (3.0 / 4.0);

// The RGB (0x00RRGGBB) a six-bit EGA value shows: bits 2/1/0 add red/green/blue at two
// thirds (0xAA), bits 5/4/3 the same at one third (0x55); higher bits are ignored.
std::uint32_t ega_rgb(unsigned value);

class Ega {
public:
    using Page = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

    Ega() { reset(); }

    // Both pages blank, the default palette, page 0 active and shown.
    void reset();

    // Pixel access; the caller keeps x, y on the screen and page in 0..1.
    std::uint8_t get(int page, int x, int y) const { return pages_[page][y * kScreenWidth + x]; }
    void put(int page, int x, int y, std::uint8_t colour) {
        pages_[page][y * kScreenWidth + x] = colour & 15;
        touch(page);
    }
    // One pixel row for bulk writes of colour indices 0..15; call touch(page) after writing.
    std::span<std::uint8_t, kScreenWidth> row(int page, int y) {
        return std::span<std::uint8_t, kScreenWidth>(&pages_[page][y * kScreenWidth], kScreenWidth);
    }
    void touch(int page) {
        if (page == visual_)
            damaged_ = true;
    }

    int active() const { return active_; }
    int visual() const { return visual_; }
    void set_active(int page) { active_ = page; }
    void set_visual(int page);

    std::uint8_t palette(int entry) const { return palette_[entry]; }
    // Entry 0..15 takes the low six bits of `value`.
    void set_palette(int entry, unsigned value);

    // The visual page through the palette, as the window shows it.
    void render(host::Frame& frame) const;

    // True once after the shown picture changed.
    bool take_damage() {
        bool was = damaged_;
        damaged_ = false;
        return was;
    }

private:
    std::array<Page, kPages> pages_{};
    std::array<std::uint8_t, 16> palette_{};
    int active_ = 0;
    int visual_ = 0;
    bool damaged_ = true;
};

} // namespace pc
