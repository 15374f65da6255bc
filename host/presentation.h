// Where a host puts the frame in its window (the SDL host) or page (the web host), how it scales
// the frame to that place, and how window points map back to frame pixels. Pure arithmetic,
// apart from SDL so that it can be checked on its own.
#pragma once

#include "host/host.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace host {

// The picture's place in a drawable area of `out_w` x `out_h` pixels, centred.
// A frame of square pixels (pixel_aspect 1) is shown at a whole multiple of its size, 1:1 at
// least (at the top left when the area is smaller). Any other frame fills the area at its
// true shape (width : height * pixel_aspect); when a whole number of rows per frame row comes
// within 10 % of that height, the picture takes that height instead, so every row is alike.
Rect picture_rect(int out_w, int out_h, int frame_w, int frame_h, double pixel_aspect);

// The rule picture_rect follows for a frame of other than square pixels, for any frame: it fills
// the area at its true shape, at a whole number of rows per frame row when that comes within
// 10 % of the height. Centred, and never larger than the area.
Rect fitted_rect(int out_w, int out_h, int frame_w, int frame_h, double pixel_aspect);

struct Point {
    int x = 0, y = 0;
};

// The frame pixel under drawable point (`x`, `y`), which may lie outside the frame.
Point frame_point(const Rect& picture, int frame_w, int frame_h, double x, double y);

// The first window size for a frame: the frame itself for square pixels, else 1280 x 960 when
// the usable display area holds it with room for a title bar, or 640 x 480.
Point default_window_size(const ScreenSize& size, int usable_w, int usable_h);

// Where each of `out` picture pixels across one axis takes its colour from `in` frame pixels: the
// frame scaled up by the least whole number k that reaches `out`, with hard pixel edges, then
// down to `out` linearly, sampled at pixel centres with the edges held. A whole multiple is
// thus crisp (every weight 0) and a fractional size has every frame pixel alike. Pixel i mixes
// frame pixels `first` and `second` (second = first or first + 1), `weight` / 256 of `second`.
struct ScaleTap {
    int first = 0, second = 0, weight = 0;
};
std::vector<ScaleTap> scale_taps(int in, int out);

// One channel of a mix as the taps give it: (a * (256 - weight) + b * weight) / 256, rounded.
// The scaler mixes across first, rounds, then mixes down.
constexpr std::uint32_t mix_pixels(std::uint32_t a, std::uint32_t b, int weight) {
    // Red and blue in one word, green in another: no lane carries into the next.
    auto w = std::uint32_t(weight), v = 256 - w;
    std::uint32_t rb = ((a & 0xFF00FF) * v + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
    std::uint32_t g = ((a & 0xFF00) * v + (b & 0xFF00) * w + 0x8000) >> 8 & 0xFF00;
    return rb | g;
}

// A frame (0x00RRGGBB) scaled to a picture with scale_taps on both axes. Each frame row is kept
// scaled across, so a frame of which some rows changed costs only the picture rows showing them.
class FrameScaler {
public:
    FrameScaler() = default;
    FrameScaler(int frame_w, int frame_h, int picture_w, int picture_h);
    int frame_width() const { return frame_w_; }
    int frame_height() const { return frame_h_; }
    int picture_width() const { return picture_w_; }
    int picture_height() const { return int(down_.size()); }

    // Takes frame rows [first, end) of `frame` (frame_w x frame_h pixels).
    void take_rows(const std::uint32_t* frame, int first, int end);
    // Takes each run of the frame rows that `changed` marks (one flag a row, cleared as taken)
    // and calls write(y0, y1) with the picture rows [y0, y1) that show it.
    template <class Write>
    void take_changed(const std::uint32_t* frame, std::vector<unsigned char>& changed,
                      Write write) {
        const int rows = std::min(frame_height(), int(changed.size()));
        for (int r = 0; r < rows;) {
            if (!changed[std::size_t(r)]) {
                ++r;
                continue;
            }
            int end = r;
            while (end < rows && changed[std::size_t(end)])
                changed[std::size_t(end++)] = 0;
            take_rows(frame, r, end);
            auto [y0, y1] = picture_rows(r, end);
            write(y0, y1);
            r = end;
        }
    }
    // The picture rows [first, end) that show frame rows [rows_first, rows_end).
    std::pair<int, int> picture_rows(int rows_first, int rows_end) const;
    // Writes picture rows [y0, y1), columns [x0, x1) from the rows taken; picture pixel (x, y)
    // goes to out[(y - y0) * stride + x - x0].
    void write(int y0, int y1, int x0, int x1, std::uint32_t* out, std::ptrdiff_t stride) const;

private:
    int frame_w_ = 0, frame_h_ = 0, picture_w_ = 0;
    std::vector<ScaleTap> across_, down_;
    std::vector<std::uint32_t> rows_across_;    // frame_h rows of picture_w pixels
    std::vector<std::uint16_t> across_weights_; // the weights of across_, once per byte
    std::vector<std::uint32_t> left_, right_;   // one row's frame pixels, as across_ pairs them
};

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
