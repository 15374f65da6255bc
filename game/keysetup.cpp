/*
 * Wraps the BIOS keyboard calls and echoes key codes; is_key_ready places the cursor from which
 * getch_ continues the readout.
 */
#include "game/keysetup.h"

#include <bios.h>
#include <conio.h>

void key_setup(char rate_, char delay_) {
    bios_set_typematic(static_cast<uint8_t>(rate_), static_cast<uint8_t>(delay_));
}

int16_t is_key_ready() {
    uint16_t code;
    if (!bios_key_check(code))
        return 0;
    gotoxy(1, 1);
    cprintf("%d", static_cast<int8_t>(code >> 8));
    return 1;
}

uint16_t getch_() {
    uint16_t code = bios_key_read();
    cprintf("  %u  %u", static_cast<unsigned>(code >> 8), static_cast<unsigned>(code & 0xFF));
    return code;
}

int16_t is_ctrl_down() {
    // Bit 2 of the shift flags stands for either Ctrl key.
    return (bios_shift_flags() & 4) ? 1 : 0;
}
