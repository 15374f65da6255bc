// The BGI operations on the PC stand-in's EGA.
#include "dosgfx/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dosgfx/raster.h"
#include "pc/machine.h"

namespace {

// All four bounds are inclusive screen coordinates, so the defaults are 639 and 349, and widths
// and loops over the viewport need a + 1 or <=.
struct Viewport {
    int left = 0, top = 0, right = pc::kScreenWidth - 1, bottom = pc::kScreenHeight - 1;
    bool clip = true;
};

// What the graphics library keeps between calls.
struct Bgi {
    bool ready = false;
    // Stored as given to setcolor and cut to four bits only when something is drawn.
    int colour = 15;
    int fill_pattern = SOLID_FILL;
    int fill_colour = 15;
    Viewport viewport;
    int x = 0, y = 0; // current position, viewport coordinates
};

// The one library state shared by every operation below; initgraph replaces it whole, so nothing
// survives a restart of graphics.
Bgi bgi;

// Every operation that needs the driver starts here.
pc::Ega& need_driver() {
    // Does not return without a driver, so callers use the result unchecked. Setters that don't
    // need the EGA still call it, to end the program in the same way.
    if (!bgi.ready) {
        std::fputs("\nBGI Error: Graphics not initialized (use 'initgraph')\n\n", stderr);
        std::exit(255);
    }
    return pc::machine().ega;
}

// Drawing goes to the active page, clipped to the viewport (or the screen with clipping off).
dosgfx::Target target(pc::Ega& ega) {
    const Viewport& v = bgi.viewport;
    dosgfx::ClipRect clip;
    if (v.clip)
        clip = {v.left, v.top, v.right, v.bottom};
    return {ega, ega.active(), clip};
}

// Widened to 64 bits before adding, because a viewport offset plus an int near its maximum would
// overflow an int.
std::int64_t screen_x(int x) {
    return std::int64_t(bgi.viewport.left) + x;
}
std::int64_t screen_y(int y) {
    return std::int64_t(bgi.viewport.top) + y;
}

// Takes viewport coordinates and hands over screen coordinates. The colour is masked here, so
// setcolor(17) draws in colour 1 while getcolor still returns 17.
void draw(pc::Ega& ega, int x1, int y1, int x2, int y2) {
    dosgfx::draw_line(target(ega), screen_x(x1), screen_y(y1), screen_x(x2), screen_y(y2),
                      std::uint8_t(bgi.colour & 15));
}

bool on_screen(std::int64_t x, std::int64_t y) {
    return x >= 0 && x < pc::kScreenWidth && y >= 0 && y < pc::kScreenHeight;
}

// Image buffer layout: width and height as little-endian 16-bit numbers, then one colour
// index per pixel, row by row.
constexpr unsigned kImageHeader = 4;

// The corner is in screen coordinates and may lie off the screen; width and height count pixels
// and are at least 1.
struct ImageRect {
    std::int64_t left, top;
    int width, height;
};

// The rectangle with bounds included, in either order; nothing when it is larger than the
// screen.
bool image_rect(int left, int top, int right, int bottom, ImageRect& rect) {
    // The size is worked out in 64 bits, since right - left can overflow an int. Corners (50, 30)
    // and (0, 0) give left 0, top 0, width 51 and height 31. On failure rect is left unset, so
    // callers must test the result first.
    const std::int64_t l = std::min(left, right), r = std::max(left, right);
    const std::int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    if (r - l + 1 > pc::kScreenWidth || b - t + 1 > pc::kScreenHeight)
        return false;
    rect = {screen_x(int(l)), screen_y(int(t)), int(r - l + 1), int(b - t + 1)};
    return true;
}

} // namespace

void initgraph(int* driver, int* mode, const char* /*path: no driver file is needed*/) {
    // Cleared before any check, so a failed call also drops an earlier success: graphresult then
    // gives -1 and later drawing ends the program.
    bgi = Bgi{};
    if (!driver || !mode)
        return;
    if (*driver == DETECT) {
        *driver = EGA;
        *mode = EGAHI;
    }
    if (*driver != EGA || *mode != EGAHI)
        return;
    pc::Machine& m = pc::machine();
    // Without a host there is no screen to show, and ready stays false.
    if (!m.host())
        return;
    m.ega.reset();
    m.console.reset();
    // Set last, once both the EGA and the console have been reset.
    bgi.ready = true;
}

int graphresult() {
    return bgi.ready ? 0 : -1;
}

// Returns quietly without a driver instead of going through need_driver, so a call before
// initgraph does not end the program.
void setpalette(int entry, int value) {
    if (!bgi.ready || entry < 0 || entry > 15)
        return;
    pc::machine().ega.set_palette(entry, unsigned(value));
}

void setbkcolor(int color) {
    pc::Ega& ega = need_driver();
    if (color < 0 || color > 15)
        return; // no such palette entry: no effect
    // Copies the value the entry holds now; changing entry `color` later does not change the
    // background. No pixel is rewritten.
    ega.set_palette(0, ega.palette(color));
}

void setcolor(int color) {
    need_driver();
    bgi.colour = color;
}

int getcolor() {
    need_driver();
    return bgi.colour;
}

void line(int x1, int y1, int x2, int y2) {
    draw(need_driver(), x1, y1, x2, y2);
}

void moveto(int x, int y) {
    need_driver();
    bgi.x = x;
    bgi.y = y;
}

void lineto(int x, int y) {
    // Draws from the old position before replacing it. The position moves even when the whole line
    // is clipped away.
    draw(need_driver(), bgi.x, bgi.y, x, y);
    bgi.x = x;
    bgi.y = y;
}

void rectangle(int left, int top, int right, int bottom) {
    pc::Ega& ega = need_driver();
    draw(ega, left, top, right, top);
    draw(ega, right, top, right, bottom);
    draw(ega, right, bottom, left, bottom);
    draw(ega, left, bottom, left, top);
}

void circle(int x, int y, int radius) {
    pc::Ega& ega = need_driver();
    dosgfx::draw_circle(target(ega), screen_x(x), screen_y(y), radius,
                        std::uint8_t(bgi.colour & 15));
}

void putpixel(int x, int y, int color) {
    pc::Ega& ega = need_driver();
    target(ega).plot(screen_x(x), screen_y(y), std::uint8_t(color & 15));
}

unsigned getpixel(int x, int y) {
    pc::Ega& ega = need_driver();
    const std::int64_t sx = screen_x(x), sy = screen_y(y);
    // Tested against the screen, not the viewport, so pixels outside a clipping viewport can be
    // read. The test must come before the casts to int, which are exact only for on-screen values.
    return on_screen(sx, sy) ? ega.get(ega.active(), int(sx), int(sy)) : 0;
}

void setfillstyle(int pattern, int color) {
    need_driver();
    // An unknown pattern leaves the colour unchanged too, not just the pattern.
    if (pattern != EMPTY_FILL && pattern != SOLID_FILL)
        return; // no other patterns
    bgi.fill_pattern = pattern;
    bgi.fill_colour = color;
}

void floodfill(int x, int y, int border) {
    pc::Ega& ega = need_driver();
    const int fill = bgi.fill_pattern == EMPTY_FILL ? 0 : bgi.fill_colour;
    dosgfx::flood_fill(target(ega), screen_x(x), screen_y(y), std::uint8_t(fill & 15),
                       std::uint8_t(border & 15));
}

void setviewport(int left, int top, int right, int bottom, int clip) {
    need_driver();
    // clearviewport indexes rows and columns straight from these bounds without clipping, so a
    // rectangle that leaves the screen must never be stored.
    if (left < 0 || top < 0 || right >= pc::kScreenWidth || bottom >= pc::kScreenHeight ||
        left > right || top > bottom)
        return; // not a rectangle on the screen: ignored
    bgi.viewport = {left, top, right, bottom, clip != 0};
    bgi.x = bgi.y = 0;
}

void clearviewport() {
    pc::Ega& ega = need_driver();
    const Viewport& v = bgi.viewport;
    // Clears the whole viewport whether or not clipping is on.
    for (int y = v.top; y <= v.bottom; ++y) {
        auto row = ega.row(ega.active(), y);
        // The + 1 turns the inclusive right bound into the end iterator that std::fill expects.
        std::fill(row.begin() + v.left, row.begin() + v.right + 1, std::uint8_t(0));
    }
    ega.touch(ega.active());
    bgi.x = bgi.y = 0;
}

void setactivepage(int page) {
    pc::Ega& ega = need_driver();
    if (page >= 0 && page < pc::kPages)
        ega.set_active(page);
}

void setvisualpage(int page) {
    pc::Ega& ega = need_driver();
    if (page >= 0 && page < pc::kPages)
        ega.set_visual(page);
}

unsigned imagesize(int left, int top, int right, int bottom) {
    need_driver();
    ImageRect rect;
    if (!image_rect(left, top, right, bottom, rect))
        return 0;
    // For corners (0, 0) and (50, 30): 4 + 51 * 31 = 1585 bytes. The full screen needs 224004.
    return kImageHeader + unsigned(rect.width) * unsigned(rect.height);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
    pc::Ega& ega = need_driver();
    ImageRect rect;
    if (!bitmap || !image_rect(left, top, right, bottom, rect))
        return;
    auto* out = static_cast<std::uint8_t*>(bitmap);
    // Low byte first: a width of 640 is stored as 128 and 2, since 2 * 256 + 128 = 640.
    out[0] = std::uint8_t(rect.width);
    out[1] = std::uint8_t(rect.width >> 8);
    out[2] = std::uint8_t(rect.height);
    out[3] = std::uint8_t(rect.height >> 8);
    out += kImageHeader;
    for (int r = 0; r < rect.height; ++r) {
        for (int c = 0; c < rect.width; ++c) {
            // Checked for each pixel because the rectangle may hang over any edge; the off-screen
            // part still takes its bytes, which keeps the rows aligned.
            const std::int64_t x = rect.left + c, y = rect.top + r;
            *out++ = on_screen(x, y) ? ega.get(ega.active(), int(x), int(y)) : 0;
        }
    }
}

void putimage(int left, int top, const void* bitmap, int op) {
    pc::Ega& ega = need_driver();
    if (!bitmap || (op != COPY_PUT && op != XOR_PUT))
        return;
    const auto* in = static_cast<const std::uint8_t*>(bitmap);
    // The shift binds tighter than the or, so bytes 128 and 2 give 640. The size comes from the
    // buffer alone, which must hold width * height bytes after the header.
    const int width = in[0] | in[1] << 8, height = in[2] | in[3] << 8;
    in += kImageHeader;
    // The screen's limits, not the viewport's: the image must lie within columns 0..639 and
    // have its top row on the screen; rows below the screen are cut.
    const std::int64_t x = screen_x(left), y = screen_y(top);
    // Once this passes, every column written below is on the screen, so the inner loop needs no
    // clipping.
    if (x < 0 || x + width > pc::kScreenWidth || y < 0 || y >= pc::kScreenHeight)
        return;
    const int page = ega.active();
    // With top row 340 and height 31, min(31, 350 - 340) leaves 10 rows.
    const int rows = int(std::min<std::int64_t>(height, pc::kScreenHeight - y));
    for (int r = 0; r < rows; ++r) {
        auto row = ega.row(page, int(y) + r);
        const std::uint8_t* src = in + std::size_t(r) * width;
        for (int c = 0; c < width; ++c) {
            std::uint8_t& pixel = row[std::size_t(x) + c];
            // The mask covers both operations, so a buffer byte above 15 still leaves a valid
            // colour number. With XOR_PUT, 5 ^ 3 = 6, and a second put gives 6 ^ 3 = 5 again.
            pixel = (op == XOR_PUT ? pixel ^ src[c] : src[c]) & 15;
        }
    }
    ega.touch(page);
}
