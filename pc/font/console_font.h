// The console font 8x14 (code page 437) and the Unicode character each code shows.
// Generated data: pc/font/convert.py writes console_font.cpp.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// One glyph: 14 pixel rows top to bottom, the leftmost pixel in bit 7.
using Glyph = std::array<std::uint8_t, 14>;

extern const std::array<Glyph, 256> console_font_8x14;

// The Unicode character shown by each code page 437 code (0 for code 0).
extern const std::array<char32_t, 256> cp437_unicode;

} // namespace pc
