#include "batches.h"

#include "evaluate.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// Arguments are matched by their bits, so that 0 and -0 are two samples.
bool same(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Samples per batch: the first, along the commonest step; after the loop turned to another
// step; and at most, doubling each time a batch was used to its end.
const int first = 1024;
const int turned = 64;
const int most = 4096;

class Batches final : public Samples {
public:
    Batches(MainFragment& m1, const Path& path) : program(m1), path(path) {
        take(path.start, 0, first);
    }
    float value(float x) override;

private:
    void take(float from, size_t along, int n);
    void find(float x);

    Program program;
    Path path;
    // The batch: positions, arguments, and the formula's values or failures there.
    std::vector<float> at, args, values;
    std::vector<unsigned char> failed;
    size_t next = 0;    // the sample of the batch the loop is expected to ask next
    size_t step = 0;    // the step the batch goes along
    int size = 0;       // the samples the batch was asked for
    bool onpath = true; // whether the batch lies on the path (a sample alone does not)
    bool known = false; // whether the position of the last sample answered is known ...
    float last = 0;     // ... and that position
};

// Up to n samples from position `from` along steps[along], as far as the loop goes and while
// it has an argument to ask.
void Batches::take(float from, size_t along, int n) {
    at.clear();
    args.clear();
    float x;
    for (float p = from; p < path.end && static_cast<int>(at.size()) < n && argument(path, p, x);
         p = path.steps[along](p)) {
        at.push_back(p);
        args.push_back(x);
    }
    values.resize(args.size());
    failed.resize(args.size());
    program.evaluate(args.data(), static_cast<int>(args.size()), values.data(), failed.data());
    next = 0;
    step = along;
    size = n;
    onpath = true;
}

// A sample the batch does not hold: found one step on from the last sample, the batches go on
// from it along that step (further if the last batch held to its end along the same step);
// found nowhere, it is worked out alone.
void Batches::find(float x) {
    for (size_t k = 0; known && k < path.steps.size(); k++) {
        float p = path.steps[k](last), arg;
        if (p < path.end && argument(path, p, arg) && same(arg, x)) {
            bool held = k == step && next >= at.size();
            take(p, k, held ? std::min(2 * size, most) : turned);
            return;
        }
    }
    at.assign(1, 0);
    args.assign(1, x);
    values.resize(1);
    failed.resize(1);
    program.evaluate(args.data(), 1, values.data(), failed.data());
    next = 0;
    onpath = false;
}

float Batches::value(float x) {
    if (next >= args.size() || !same(args[next], x))
        find(x);
    known = onpath;
    last = at[next];
    setxxx(x); // where the walk leaves the formula variable
    float y = values[next];
    if (failed[next]) {
        calculus_err = 1;
        y = 0;
    }
    next++;
    return y;
}

} // namespace

std::unique_ptr<Samples> batchsamples(MainFragment& m1, const Path& path) {
    return std::make_unique<Batches>(m1, path);
}
