// PC speaker and time for the DOS programs, through the host so that the script host makes
// them deterministic.
#pragma once

// Starts a square wave of `frequency` Hz on the speaker; it sounds until changed or stopped.
void sound(unsigned frequency);
// Stops the speaker.
void nosound();
// Pauses `milliseconds`. The screen is shown and input keeps arriving meanwhile.
void delay(unsigned milliseconds);
