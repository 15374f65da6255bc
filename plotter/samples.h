// Where the plots take a formula's values from, one sample at a time. value(x) is what
// setxxx(x) and then returnvalue() of the tree give, with calculus_err raised where the formula
// has no value at x; as before a walk of the tree, the caller clears calculus_err first.
//
// Two sources give the same values and failures: the walk of the tree, sample by sample, and
// the batches (batches.h), which work the formula out for many samples ahead at once.
#pragma once

#include "fragment.h"

#include <memory>
#include <vector>

class Samples {
public:
    virtual ~Samples() = default;
    virtual float value(float x) = 0;
};

// The positions a plot's loop runs through (columns, angles), for a source that guesses where
// the next samples lie. A guess is only a guess: the source answers for the argument it is
// asked, so a path that is wrong costs time and never changes a value.
struct Path {
    float start; // the first position
    float end;   // the loop runs while the position is below it
    // The formula's argument at a position `at` is at * scale + offset, worked out in extended
    // precision; where a float cannot hold it there is none, and the loop asks nothing.
    float scale, offset;
    // The steps the loop takes from one sample to the next, the commonest first.
    std::vector<float (*)(float)> steps;
};

// The argument at position `at` of path; false where it has none.
bool argument(const Path& path, float at, float& x);

// A source of the samples of the tree m1 for a plot along path; m1 outlives it.
using Sampler = std::unique_ptr<Samples> (*)(MainFragment& m1, const Path& path);

// The walk of the tree, sample by sample; it needs no path.
std::unique_ptr<Samples> walksamples(MainFragment& m1, const Path& path);
