/*
 * Keeps pages of colour indices and turns them into RGB only in render, so a palette change
 * recolours the picture without touching a pixel. Changes that affect the shown page set one
 * damage flag, which take_damage reads and clears.
 */
#include "pc/ega.h"

namespace pc {

namespace {
constexpr std::array<std::uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                          56, 57, 58, 59, 60, 61, 62, 63};
} // namespace

std::uint32_t ega_rgb(unsigned value) {
    // Value 20 has bits 2 and 4 set: red 0xAA, green 0x55, blue 0, so 0xAA5500.
    auto channel = [value](unsigned strong_bit, unsigned weak_bit) -> std::uint32_t {
        return ((value >> strong_bit) & 1 ? 0xAA : 0) + ((value >> weak_bit) & 1 ? 0x55 : 0);
    };
    return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

void Ega::reset() {
    for (auto& page : pages_)
        page.fill(0);
    palette_ = kDefaultPalette;
    active_ = 0;
    visual_ = 0;
    damaged_ = true;
}

void Ega::set_visual(int page) {
    // Selecting the page already shown marks no damage.
    if (page != visual_)
        damaged_ = true;
    visual_ = page;
}

void Ega::set_palette(int entry, unsigned value) {
    palette_[entry] = value & 0x3F;
    damaged_ = true;
}

void Ega::render(host::Frame& frame) const {
    std::array<std::uint32_t, 16> rgb;
    for (int k = 0; k < 16; ++k)
        rgb[k] = ega_rgb(palette_[k]);
    frame.width = kScreenWidth;
    frame.height = kScreenHeight;
    frame.pixel_aspect = kPixelAspect;
    frame.client = {0, 0, kScreenWidth, kScreenHeight};
    frame.pixels.resize(std::size_t(kScreenWidth) * kScreenHeight);
    const Page& page = pages_[visual_];
    // The lookup has no range check, so writers through row() must keep to indices 0..15.
    for (std::size_t i = 0; i < page.size(); ++i)
        frame.pixels[i] = rgb[page[i]];
}

} // namespace pc
