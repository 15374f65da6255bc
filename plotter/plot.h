// The two pictures of a formula: the Cartesian graph y = f(x) and the polar curve r = f(theta),
// drawn in runs on the 640 x 350 screen. Each run starts with a light-red pixel and goes on
// with lines in the formula colour; points where the formula has no value get a yellow mark.
#pragma once

#include "batches.h"

// The formula colour: raised by one before each formula, 0 at start.
extern int _col;

// Graph of `s` with x from `x1` at column 0 to `x2` 640 columns further, y from `y1` on row 350
// to `y2` on row 0; `y2` = 0 chooses it so that both axes have the same scale. One sample per
// column where the curve is drawable, a hundred per column where it fails or is off the band.
// `s` is left as it is: the tree is built from a copy.
void draw_function(const char* s, float x1, float x2, float y1, float y2,
                   Sampler sampler = batchsamples);

// Polar curve of `s` around the pole at column 320, row 175, with `quotient` pixels per unit
// of r, for theta from 0 while below `MaxTet`. `s` is left as it is.
//
// Both take the formula's values from the source `sampler` makes (samples.h): the batches, or
// the walk of the tree, which give the same picture.
void setpp(const char* s, float quotient, float MaxTet, Sampler sampler = batchsamples);
