/*
 * Draws filled rectangles, 3D edges and bitmap text on a canvas. Every pixel ends in Canvas::put,
 * so callers may pass shapes that reach past the clip rectangle. Edges are built from one-pixel
 * fills and text from glyphs plus a fill for the underline. Rectangles are half-open: right and
 * bottom lie just outside. text, text_width and mnemonic each parse '&' on their own, and their
 * rules must stay in step.
 */
#include "win/canvas.h"

#include <algorithm>

#include "win/metrics.h"

namespace win {
namespace {

constexpr std::uint8_t kSystemRows[256][16] = {
#include "win/font8x16.inc"
};
constexpr std::uint8_t kDialogRows[256][12] = {
#include "win/font6x12.inc"
};
constexpr Font kSystem{metrics::kCharWidth, metrics::kCharHeight, metrics::kAscent,
                       &kSystemRows[0][0]};
constexpr Font kDialog{6, 12, 10, &kDialogRows[0][0]};

// A glyph starts at byte ch * height: 'A' (65) in the 12-row font begins at byte 780. Each row is
// one byte, so a font can be at most 8 pixels wide.
void glyph(Canvas& c, int x, int y, unsigned char ch, Pixel p, const Font& f) {
    const std::uint8_t* rows = f.rows + static_cast<std::size_t>(ch) * f.height;
    for (int row = 0; row < f.height; ++row)
        for (int col = 0; col < f.width; ++col)
            if (rows[row] & (0x80 >> col))
                c.put(x + col, y + row, p);
}

} // namespace

const Font& system_font() {
    return kSystem;
}
const Font& dialog_font() {
    return kDialog;
}

// Rectangles that don't overlap give an inverted result, which empty() reports and fill() draws as
// nothing.
RECT intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

bool inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT offset(const RECT& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void fill(Canvas& c, const RECT& r, Pixel p) {
    const RECT a = intersect(r, c.clip);
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            c.put(x, y, p);
}

namespace {
// The top and left lines stop one pixel short, so the top-right and bottom-left corners take the
// bottom_right colour.
void frame(Canvas& c, const RECT& r, Pixel top_left, Pixel bottom_right) {
    fill(c, {r.left, r.top, r.right - 1, r.top + 1}, top_left);
    fill(c, {r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
    fill(c, {r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    fill(c, {r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}
} // namespace

void raised_edge(Canvas& c, const RECT& r) {
    frame(c, r, color::kLight, color::kBlack);
    frame(c, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, color::kWhite, color::kShadow);
}

void raised(Canvas& c, const RECT& r) {
    fill(c, r, color::kFace);
    raised_edge(c, r);
}

void pressed(Canvas& c, const RECT& r) {
    fill(c, r, color::kFace);
    frame(c, r, color::kShadow, color::kShadow);
}

void text(Canvas& c, int x, int y, std::string_view s, Pixel p, bool mnemonics, const Font& f) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool underline = false;
        // A '&' at the very end has nothing to mark and is drawn as itself.
        if (mnemonics && s[i] == '&' && i + 1 < s.size()) {
            ++i;
            underline = s[i] != '&';
        }
        glyph(c, x, y, static_cast<unsigned char>(s[i]), p, f);
        if (underline)
            fill(c, {x, y + f.ascent + 1, x + f.width - 1, y + f.ascent + 2}, p);
        x += f.width;
    }
}

// Counts cells, not bytes: "&File" is 4 cells, 24 pixels in the 6-wide font.
int text_width(std::string_view s, bool mnemonics, const Font& f) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (mnemonics && s[i] == '&' && i + 1 < s.size())
            ++i;
        ++n;
    }
    return n * f.width;
}

char mnemonic(std::string_view s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '&')
            continue;
        if (s[i + 1] != '&')
            return s[i + 1];
        // Steps over the second '&' of a pair, so "&&&x" still yields 'x'.
        ++i;
    }
    return 0;
}

} // namespace win
