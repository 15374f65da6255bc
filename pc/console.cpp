/*
 * Draws character codes straight into the EGA's visual page and keeps the cursor that says where
 * the next cell goes. write translates newlines and tabs and passes each code to put, which acts
 * on it or draws a cell and advances, scrolling when the last row is passed. No text is stored, so
 * scrolling moves pixels and erasing draws a space.
 */
#include "pc/console.h"

#include <algorithm>

#include "pc/font/console_font.h"

namespace pc {

void Console::draw(std::uint8_t code) {
    const int page = ega_.visual();
    const Glyph& glyph = console_font_8x14[code];
    const int x0 = column_ * kCellWidth;
    for (int r = 0; r < kCellHeight; ++r) {
        auto row = ega_.row(page, row_ * kCellHeight + r);
        for (int c = 0; c < kCellWidth; ++c)
            row[x0 + c] = (glyph[r] >> (7 - c)) & 1 ? kColour : 0;
    }
    // Pixels written through row() do not mark damage, so the page is touched once per cell.
    ega_.touch(page);
}

void Console::line_feed() {
    if (row_ < kRows - 1) {
        ++row_;
        return;
    }
    // Scroll the whole screen up one text row; the new bottom row is blank (colour 0).
    const int page = ega_.visual();
    const int rows = kScreenHeight - kCellHeight;
    // Top to bottom, so each source row is copied before it is overwritten.
    for (int y = 0; y < rows; ++y) {
        auto from = ega_.row(page, y + kCellHeight);
        std::copy(from.begin(), from.end(), ega_.row(page, y).begin());
    }
    for (int y = rows; y < kScreenHeight; ++y) {
        auto row = ega_.row(page, y);
        std::fill(row.begin(), row.end(), 0);
    }
    ega_.touch(page);
}

void Console::put(std::uint8_t code) {
    switch (code) {
    case '\r':
        column_ = 0;
        return;
    case '\n':
        line_feed();
        return;
    case '\b':
        if (column_ > 0)
            --column_;
        return;
    case '\a':
        bell();
        return;
    default:
        break;
    }
    draw(code);
    // The wrap comes with the 80th character, not the 81st: a newline right after a full line
    // leaves an empty row.
    if (++column_ == kColumns) {
        column_ = 0;
        line_feed();
    }
}

void Console::erase_back() {
    if (column_ > 0) {
        --column_;
    } else if (row_ > 0) {
        column_ = kColumns - 1;
        --row_;
    } else {
        return;
    }
    draw(' ');
}

void Console::write(std::string_view text) {
    for (char ch : text) {
        const auto code = std::uint8_t(ch);
        if (code == '\n') {
            put('\r');
            put('\n');
        } else if (code == '\t') {
            // Always at least one space: column 8 goes to 16, and from 79 the wrap to 0 ends the
            // loop.
            do
                put(' ');
            while (column_ % 8 != 0);
        } else {
            put(code);
        }
    }
}

} // namespace pc
