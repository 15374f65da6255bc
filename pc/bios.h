// The PC BIOS keyboard services (interrupt 16h) on the stand-in's keyboard: a 15-key
// type-ahead buffer of 16-bit codes (scan code high, character low; 0xE0 as the character of
// the grey cursor keys), typematic repeat applied by the stand-in itself, and shift flags.
// Every call takes in what the host has delivered so far; closing the window ends the
// program with status 0.
#pragma once

#include <cstdint>

// Function 10h: removes and returns the next key, waiting for one.
std::uint16_t bios_key_read();
// Function 11h: true and the next key's code in `code` when one is waiting (not removed).
bool bios_key_check(std::uint16_t& code);
// Function 05h: puts a keystroke at the end of the buffer; false when the buffer is full.
bool bios_key_stuff(std::uint16_t code);
// Function 02h: the shift flags (bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt).
std::uint8_t bios_shift_flags();
// Function 03h, subfunction 05h: typematic rate code (0..31) and delay code (0..3).
void bios_set_typematic(std::uint8_t rate, std::uint8_t delay);
