// The game loop and the player: key dispatch, firing, the gun step with its contact test and
// the shot step.
#pragma once

#include <cstdint>

// Key codes of the enhanced keyboard read that the game acts on.
enum : uint16_t {
    KEY_ESC = 0x011B,
    KEY_LEFT = 0x4BE0,
    KEY_RIGHT = 0x4DE0,
    KEY_UP = 0x48E0,
    KEY_DOWN = 0x50E0,
    KEY_CTRL_LEFT = 0x73E0,
    KEY_CTRL_RIGHT = 0x74E0,
    KEY_CTRL_UP = 0x8DE0,
    KEY_CTRL_DOWN = 0x91E0,
};

// The endless loop of the game; Esc ends the program from inside it.
[[noreturn]] void keyctrl();
// Fires a shot from the gun unless one is in flight.
void inable_tir();
// What the key in gotch1 does; every key makes the next pass run the gun step. Esc ends the
// program with status 0.
void key_dispatch();
// With the gun erased: 1 after a 200 ms pause when anything is drawn where the gun stands.
int16_t check_toutch();
// Applies the pending gun move, with the contact test while the gun is erased.
void vert_step();
// Moves the shot up and runs the hit test, or ends it at the top of the screen.
void tir_step();
// One pass of the game loop.
void keyctrl_pass();
