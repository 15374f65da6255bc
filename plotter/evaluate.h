// The fragment tree evaluated at many values of x at once, for the plots: the tree is compiled
// into a program of operations in postfix order, and each operation is carried out for a whole
// block of samples before the next one, instead of a walk of the tree per sample.
//
// For every sample it gives the float and the failure that the walk gives: setxxx(x[i]),
// calculus_err = 0, root.returnvalue(). Neither d_xxx nor calculus_err is touched.
#pragma once

#include "fragment.h"

#include <vector>

// A tree compiled once, to be evaluated for any number of batches of samples. It keeps nothing
// of the tree: the tree may change or go afterwards.
class Program {
public:
    explicit Program(MainFragment& root);
    // As evaluate below, for the tree this was compiled from.
    void evaluate(const float* x, int n, float* value, unsigned char* failed);

    struct Op {
        int code;
        float value; // the number an operand pushes
    };

private:
    std::vector<Op> ops;
    int height;               // the most blocks on the stack at once
    std::vector<float> stack; // room for them
};

// value[i] and failed[i] for the n samples x[i] of the tree of root, an accepted tree:
// failed[i] = 1 where the sample has no value (value[i] is then meaningless), 0 elsewhere.
// Compiles the tree for this call.
void evaluate(MainFragment& root, const float* x, int n, float* value, unsigned char* failed);
