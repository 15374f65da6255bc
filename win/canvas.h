// Drawing helpers of the window system (frames, captions, menus, controls): a canvas is a
// pixel target with a clip rectangle, either a window surface (written through Surface::plot)
// or a host frame.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "win/surface.h"
#include "win_types.h"

namespace win {

// The classic colour scheme, 0x00RRGGBB.
namespace color {
inline constexpr Pixel kBlack = 0x000000, kWhite = 0xFFFFFF, kFace = 0xC0C0C0, kShadow = 0x808080,
                       kLight = 0xDFDFDF, kNavy = 0x000080, kGrayCaption = 0x808080;
}

// A bitmap font with fixed cells: 256 glyphs of `height` rows, one byte per row, most
// significant bit leftmost. The baseline lies under row `ascent` - 1.
struct Font {
    int width, height, ascent;
    const std::uint8_t* rows; // 256 x height bytes
};
// The system font (menus, captions): 8 x 16, code page 437.
const Font& system_font();
// The dialog font, what the stand-in shows for the dialog fonts of templates ("Helv", "MS Sans
// Serif", "MS Shell Dlg" at 8 points): 6 x 12, ISO 8859-1.
const Font& dialog_font();

class Canvas {
public:
    virtual ~Canvas() = default;
    // Writes one pixel if it lies within the clip rectangle.
    void put(int x, int y, Pixel p) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            write(x, y, p);
    }
    RECT clip{};

protected:
    virtual void write(int x, int y, Pixel p) = 0;
};

class SurfaceCanvas final : public Canvas {
public:
    explicit SurfaceCanvas(Surface& s) : s_(s) { clip = {0, 0, s.width(), s.height()}; }

private:
    void write(int x, int y, Pixel p) override { s_.plot(x, y, p, Mix::Copy); }
    Surface& s_;
};

class BufferCanvas final : public Canvas {
public:
    BufferCanvas(std::vector<std::uint32_t>& pixels, int width, int height)
        : px_(pixels), w_(width) {
        clip = {0, 0, width, height};
    }

private:
    void write(int x, int y, Pixel p) override { px_[static_cast<std::size_t>(y) * w_ + x] = p; }
    std::vector<std::uint32_t>& px_;
    std::size_t w_;
};

RECT intersect(const RECT& a, const RECT& b);
bool empty(const RECT& r);
bool inside(const RECT& r, int x, int y);
RECT offset(const RECT& r, int dx, int dy);

void fill(Canvas& c, const RECT& r, Pixel p);
// A raised 3D edge two pixels wide (buttons, popups, dialog frames), face inside.
void raised(Canvas& c, const RECT& r);
// The same edge alone, leaving the inside as it is.
void raised_edge(Canvas& c, const RECT& r);
// The pressed look of a button: a one-pixel shadow line, face inside.
void pressed(Canvas& c, const RECT& r);
// Text with its first cell's top-left at (x, y); only glyph pixels are drawn. With
// `mnemonics`, '&' underlines the next character and "&&" draws one '&'.
void text(Canvas& c, int x, int y, std::string_view s, Pixel p, bool mnemonics = false,
          const Font& font = system_font());
// Width in pixels of `s` as `text` draws it.
int text_width(std::string_view s, bool mnemonics = false, const Font& font = system_font());
// The character that follows the first single '&', or 0.
char mnemonic(std::string_view s);

} // namespace win
