// The DOS console on the graphics screen: an 80 x 25 grid of 8 x 14 cells drawn into the page
// shown, with a code page 437 font, teletype output and the console's own line input.
// Closing the window while the program waits for input ends the program with status 0.
#pragma once

// Formatted output at the text cursor, as DOS writes standard output to the screen: glyphs in
// the console colour on colour 0, CR, LF, BS and BEL as the teletype handles them, scrolling
// the whole screen up one text row past the last one.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Moves the text cursor to `column`, `row` (1-based, 80 x 25).
void gotoxy(int column, int row);
// Reads one line with DOS line editing into `buffer` (room for `size` bytes including the
// closing zero): printable characters are echoed, Backspace erases, Enter ends the line (not
// stored); a character past the room is refused with a beep. Returns the length read.
int dos_readline(char* buffer, int size);
// Waits for a key and returns its character code without echo (0 for keys without one).
int getch();
