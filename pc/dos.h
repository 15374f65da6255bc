// PC speaker and time for the DOS programs, through the host so that the script host makes
// them deterministic. Closing the window while the program waits ends it with exit status 0,
// as switching off the PC would.
#pragma once

// Starts a square wave of `frequency` Hz on the speaker (0: silent); it sounds until changed
// or stopped. A beep of the BIOS or the console that is sounding finishes first.
void sound(unsigned frequency);
// Stops the speaker.
void nosound();
// Pauses `milliseconds` on the host clock, waiting in the host (no spinning). The screen is
// shown and input keeps arriving meanwhile.
void delay(unsigned milliseconds);
