// Where the SDL host puts the frame in its window, and how window points map back to frame
// pixels. Pure arithmetic, apart from SDL so that it can be checked on its own.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace host {

// The picture's place in a drawable area of `out_w` x `out_h` pixels, centred.
// A frame of square pixels (pixel_aspect 1) is shown at a whole multiple of its size, 1:1 at
// least (at the top left when the area is smaller). Any other frame fills the area at its
// true shape (width : height * pixel_aspect); when a whole number of rows per frame row comes
// within 10 % of that height, the picture takes that height instead, so every row is alike.
Rect picture_rect(int out_w, int out_h, int frame_w, int frame_h, double pixel_aspect);

struct Point {
    int x = 0, y = 0;
};

// The frame pixel under drawable point (`x`, `y`), which may lie outside the frame.
Point frame_point(const Rect& picture, int frame_w, int frame_h, double x, double y);

// The first window size for a frame: the frame itself for square pixels, else 1280 x 960 when
// the usable display area holds it with room for a title bar, or 640 x 480.
Point default_window_size(const ScreenSize& size, int usable_w, int usable_h);

// A cursor image in the terms of SDL_CreateCursor: per pixel (data, mask) bits (1,1) black,
// (0,1) white, (0,0) transparent, (1,0) inverted; rows MSB first, `width` a multiple of 8, the
// padding past the cursor's own width transparent. Nothing for a cursor whose size is not 1 to
// 256 pixels each way or whose masks are too short.
struct CursorBits {
    int width = 0, height = 0;
    std::vector<std::uint8_t> data, mask;
};
std::optional<CursorBits> sdl_cursor_bits(const Cursor& cursor);

} // namespace host
