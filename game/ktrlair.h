// The aircraft: bringing them in, moving them, removing them, the hit test and scoring, the
// background colour cycle, and the game's random source.
#pragma once

#include <cstdint>

// The random source of the game. It is seeded once with 1 and never reseeded, so the n-th
// aircraft of every game enters at the same side, with the same type and position. Kept in a
// namespace of its own because the C library has a rand() as well.
namespace rnd {
extern uint32_t seed;
// The next value 0 to 32767 of the linear congruential sequence.
int16_t rand();
// A value 0 to n - 1.
int16_t random(int16_t n);
// Always 0.
int16_t random1(int16_t x);
} // namespace rnd

// Fills row i of usedair with a new aircraft and draws it; the caller counts it in.
void add_moving(int16_t i);
// The aircraft update step: brings in one scheduled aircraft, then moves every aircraft.
void update_movings();
// Removes row i from the list (its image already erased) and schedules a refill when two or
// fewer remain.
void delair(int16_t i);
// The hit test, right after the shot moved: a meeting takes a life and ends the shot; an
// aircraft without lives that the shot does not meet is destroyed and credited.
void check_hit();
// The next background colour, after a type 0 aircraft loses its last life.
void next_bkcolor();
