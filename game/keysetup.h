// The keyboard services of the game over the BIOS keyboard, with the key readout they write
// at the top of the screen.
#pragma once

#include <cstdint>

// Sets the typematic repeat: rate code rate_ (0: 30 per second), delay code delay_ (0: 250 ms).
void key_setup(char rate_, char delay_);
// 1 when a key is waiting (left in the buffer), after writing its scan code, taken as signed,
// at column 1, row 1; 0 and nothing written when none is waiting.
int16_t is_key_ready();
// Removes the next key, waiting for one, and returns its code (scan code high, character
// low) after writing "  scan  character" in decimal at the cursor.
uint16_t getch_();
// 1 while a Ctrl key is held.
int16_t is_ctrl_down();
