// Rasterisation of the BGI primitives into one EGA page, clipped to a rectangle: exact
// Bresenham lines for any end points (clipping never moves a pixel), midpoint circles and a
// scan-line flood fill.
#pragma once

#include <cstdint>

#include "pc/ega.h"

namespace dosgfx {

// Inclusive bounds in screen coordinates, within the screen.
struct ClipRect {
    int left = 0, top = 0, right = pc::kScreenWidth - 1, bottom = pc::kScreenHeight - 1;
    bool contains(std::int64_t x, std::int64_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

struct Target {
    pc::Ega& ega;
    int page;
    ClipRect clip;
    void plot(std::int64_t x, std::int64_t y, std::uint8_t colour) const {
        if (clip.contains(x, y))
            ega.put(page, int(x), int(y), colour);
    }
};

// The pixels nearest the line from (x1, y1) to (x2, y2), both ends included; the same pixels
// in either direction. Only the part within the clip rectangle is walked.
void draw_line(const Target& target, std::int64_t x1, std::int64_t y1, std::int64_t x2,
               std::int64_t y2, std::uint8_t colour);

// A midpoint circle (eight-way symmetric); radius 0 is the centre pixel, a negative radius
// draws nothing.
void draw_circle(const Target& target, std::int64_t cx, std::int64_t cy, std::int64_t radius,
                 std::uint8_t colour);

// Fills the area around (x, y) that is bounded by pixels of colour `border` and the clip
// rectangle with `fill`. Nothing when (x, y) is outside the clip rectangle or of the border
// colour.
void flood_fill(const Target& target, std::int64_t x, std::int64_t y, std::uint8_t fill,
                std::uint8_t border);

} // namespace dosgfx
