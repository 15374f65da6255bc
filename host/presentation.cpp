#include "host/presentation.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

bool square_pixels(double pixel_aspect) {
    return std::abs(pixel_aspect - 1.0) < 1e-6;
}

} // namespace

Rect picture_rect(int out_w, int out_h, int frame_w, int frame_h, double pixel_aspect) {
    if (frame_w <= 0 || frame_h <= 0 || out_w <= 0 || out_h <= 0)
        return {0, 0, 0, 0};
    int w, h;
    if (square_pixels(pixel_aspect) || !(pixel_aspect > 0)) {
        int k = std::max(1, std::min(out_w / frame_w, out_h / frame_h));
        w = frame_w * k;
        h = frame_h * k;
    } else {
        double shown_h = frame_h * pixel_aspect; // height in units of a pixel's width
        double scale = std::min(out_w / double(frame_w), out_h / shown_h);
        w = std::max(1, int(std::lround(frame_w * scale)));
        h = std::max(1, int(std::lround(shown_h * scale)));
        int rows = h / frame_h;
        if (rows >= 1 && rows * frame_h >= 0.9 * h) {
            h = rows * frame_h;
            w = std::max(1, int(std::lround(h * frame_w / shown_h)));
        }
    }
    int x = w <= out_w ? (out_w - w) / 2 : 0;
    int y = h <= out_h ? (out_h - h) / 2 : 0;
    return {x, y, w, h};
}

Point frame_point(const Rect& picture, int frame_w, int frame_h, double x, double y) {
    if (picture.width <= 0 || picture.height <= 0)
        return {};
    return {int(std::floor((x - picture.x) * frame_w / picture.width)),
            int(std::floor((y - picture.y) * frame_h / picture.height))};
}

Point default_window_size(const ScreenSize& size, int usable_w, int usable_h) {
    if (square_pixels(size.pixel_aspect))
        return {size.width, size.height};
    constexpr int kTitleBar = 32;
    if (usable_w >= 1280 && usable_h >= 960 + kTitleBar)
        return {1280, 960};
    return {640, 480};
}

std::optional<CursorBits> sdl_cursor_bits(const Cursor& c) {
    if (c.width <= 0 || c.height <= 0 || c.width > 256 || c.height > 256)
        return std::nullopt;
    std::size_t stride = std::size_t(c.width + 7) / 8, bytes = stride * std::size_t(c.height);
    if (c.and_mask.size() < bytes || c.xor_mask.size() < bytes)
        return std::nullopt;
    CursorBits bits{int(stride * 8), c.height, std::vector<std::uint8_t>(bytes),
                    std::vector<std::uint8_t>(bytes)};
    for (std::size_t row = 0; row < std::size_t(c.height); ++row)
        for (std::size_t i = 0; i < stride; ++i) {
            std::size_t at = row * stride + i;
            int own_bits = std::min(8, c.width - int(i) * 8);
            auto keep = std::uint8_t(0xFF << (8 - own_bits));
            // Windows: AND 1 / XOR 0 transparent, 0/0 black, 0/1 white, 1/1 inverted.
            bits.data[at] = std::uint8_t(~(c.and_mask[at] ^ c.xor_mask[at])) & keep;
            bits.mask[at] = std::uint8_t(~c.and_mask[at]) & keep;
        }
    return bits;
}

} // namespace host
