// Samples worked out ahead, in batches, by the evaluator of many samples at once (evaluate.h).
// Each batch runs from a sample along the path's step that led to it, and the next batch goes
// further while the loop keeps to that step. A batch keeps the argument of each of its samples,
// and answers a sample only for the very argument it was worked out at: a sample off the path
// is worked out anew, so the values and failures are the walk's whatever the path.
#pragma once

#include "samples.h"

std::unique_ptr<Samples> batchsamples(MainFragment& m1, const Path& path);
