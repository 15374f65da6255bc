// The DOS console on the graphics screen: an 80 x 25 grid of 8 x 14 cells drawn into the page
// shown, with a code page 437 font, teletype output and the console's own line input. Text
// is drawn in the console colour, light gray (colour 7), each cell's other pixels in colour 0.
// Closing the window while the program waits for input ends the program with status 0.
#pragma once

// Formatted output at the text cursor, as DOS writes a C program's standard output to the
// screen: '\n' as CR LF, tabs to the next multiple of 8 columns, CR, LF, BS and BEL as the
// teletype handles them (BEL beeps without waiting), the cursor going on at the next row
// past column 80 and the whole screen scrolling up one text row past row 25. Returns the
// number of characters written.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Moves the text cursor to `column`, `row` (1-based, 80 x 25); positions off the grid are
// ignored.
void gotoxy(int column, int row);
// Reads one line with DOS line editing into `buffer` (room for `size` bytes including the
// closing zero): printable characters are echoed, Backspace erases the last one (back onto
// the row above where the line wrapped), Enter ends the line (not stored; the cursor goes to
// the start of the next row); keys without a character and
// control keys are ignored; a character past the room is refused with a beep. Returns the
// length read.
int dos_readline(char* buffer, int size);
// Waits for a key and returns its character code without echo (0 for keys without one,
// the grey cursor keys included).
int getch();
