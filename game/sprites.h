// Sprite set-up: every sprite is drawn once with graphics primitives on the hidden page,
// captured as an image and erased again; the game afterwards only moves the images with XOR.
#pragma once

// Fills in the aircraft type table and builds the images of the seven types, the gun and the
// shot. Expects page 1 active and blank. Leaves the viewport at (0, 0)-(639, 319) and the
// drawing colour 14.
void full_air_tir_vert();
