// The DOS console on the graphics screen, as the PC's video services write text in the
// 640 x 350 mode: an 80 x 25 grid of 8 x 14 cells on the visual page, each character
// written as a whole cell (glyph pixels in the console colour, the rest colour 0).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/ega.h"

namespace pc {

class Console {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;
    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 14;
    // DOS writes with the attribute 07: light gray.
    static constexpr std::uint8_t kColour = 7;

    // `bell` sounds the beep of BEL.
    Console(Ega& ega, std::function<void()> bell) : ega_(ega), bell_(std::move(bell)) {}

    // Cursor to the top left.
    void reset() { column_ = row_ = 0; }

    // Teletype output of one code: CR, LF, BS and BEL act, every other code is drawn; past
    // the last column the cursor goes on at the next row, and past the last row the whole
    // screen scrolls up one text row.
    void put(std::uint8_t code);
    // Text as DOS writes a C program's standard output: '\n' as CR LF, tabs to the next
    // multiple of 8 columns.
    void write(std::string_view text);
    // Erases the character before the cursor, as line input does on Backspace: the cursor
    // steps back one cell, onto the last column of the row above when it stands at the start
    // of a row (where a long line wrapped), and that cell is blanked. At the top left it
    // stays.
    void erase_back();

    // 0-based column 0..79 and row 0..24.
    void move_to(int column, int row) {
        column_ = column;
        row_ = row;
    }
    int column() const { return column_; }
    int row() const { return row_; }

    void bell() { bell_(); }

private:
    void draw(std::uint8_t code);
    void line_feed();

    Ega& ega_;
    std::function<void()> bell_;
    int column_ = 0;
    int row_ = 0;
};

} // namespace pc
