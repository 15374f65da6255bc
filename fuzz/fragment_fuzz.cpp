// Builds a fragment tree from any bytes (up to 4096, a formula's largest size) and evaluates it
// at a few x and at the x the input gives: the formula is the input up to its first 0 byte,
// and every 4 bytes after that byte are the bits of one more x, so that any float, the edges
// of every domain included, can be reached. Besides what the sanitizers catch, it checks that
// the split point found in one scan is the one repeated classification finds, that a root
// builds the tree that MakeNewValue builds for the same text, that the tree keeps nothing of
// the text, that evaluating twice gives the same result, and that evaluating all the x at once
// gives the walk's floats and failures.
#include "plotter/evaluate.h"
#include "plotter/fragment.h"
#include "plotter/treetext.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The split point as classifying again and again what follows the operator found gives it.
static WhatKind repeatedkind(const char* s, int& pos) {
    WhatKind kind = whatkind(s, pos);
    if (pos == 0)
        return kind;
    for (;;) {
        int next;
        if (whatkind(s + pos + 1, next) != kind)
            return kind;
        pos = pos + 1 + next;
    }
}

static bool same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The same float to the bit (0 and -0 differ), or both NaN.
static bool samebits(float a, float b) {
    return memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    std::string text(bytes, strnlen(bytes, size));
    std::vector<float> xs = {0, 1, -2.5f, 0.5f, 3.1415927f, 1e30f, -INFINITY, NAN};
    for (size_t at = text.size() + 1; at + sizeof(float) <= size; at += sizeof(float)) {
        float x;
        memcpy(&x, bytes + at, sizeof x);
        xs.push_back(x);
    }

    int pos, expected;
    WhatKind kind = endkind(text.c_str(), pos);
    if (kind != repeatedkind(text.c_str(), expected) || pos != expected)
        __builtin_trap();

    std::string scanned = text;
    calculus_err = 0;
    Base* fragment = MakeNewValue(scanned.data());
    int scannederr = calculus_err;
    std::string scannedtree = treetext(fragment);
    delete fragment;
    if (kind == LINEAR || kind == PHRASE)
        scannedtree = "Main(" + scannedtree + ")";

    calculus_err = 0;
    MainFragment root(text.data());
    if (calculus_err != scannederr || (!calculus_err && treetext(&root) != scannedtree))
        __builtin_trap();
    if (calculus_err)
        return 0;
    memset(text.data(), '(', text.size());

    int n = static_cast<int>(xs.size());
    std::vector<float> values(n);
    std::vector<unsigned char> failed(n);
    evaluate(root, xs.data(), n, values.data(), failed.data());
    for (int i = 0; i < n; i++) {
        setxxx(xs[i]);
        calculus_err = 0;
        float first = root.returnvalue();
        int firsterr = calculus_err;
        calculus_err = 0;
        float again = root.returnvalue();
        if (firsterr != calculus_err || !same(first, again))
            __builtin_trap();
        if (failed[i] != firsterr || (!firsterr && !samebits(values[i], first)))
            __builtin_trap();
    }
    return 0;
}
