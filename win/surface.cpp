/*
 * Allocates and reallocates the pixel store, and tells the device contexts when it goes away or
 * changes size.
 */
#include "win/surface.h"

#include <algorithm>

#include "win/dc.h"

namespace win {

Surface::Surface(int width, int height, Pixel fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

Surface::~Surface() {
    detach_dcs(*this);
}

void Surface::resize(int width, int height, Pixel fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<Pixel> next(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                            fill);
    const int w = std::min(width, width_), h = std::min(height, height_);
    // Copied row by row because the stride changes: from width 4 to 6, row 1 moves from index 4 to
    // 6. index() needs the old width_ here, so the members are updated afterwards.
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(index(0, y)), w,
                    next.begin() + static_cast<std::ptrdiff_t>(y) * width);
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
    ++writes_;
    clip_dcs(*this);
}

} // namespace win
