// Builds a fragment tree from any bytes (up to 4096, a formula's largest size) and evaluates it
// at a few x. Besides what the sanitizers catch, it checks that the split point found in one
// scan is the one repeated classification finds, that a root (which indexes its text) builds
// the tree that scanning every piece builds, that the tree keeps nothing of the text, and that
// evaluating twice gives the same result.
#include "plotter/fragment.h"
#include "plotter/treetext.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size); // a 0 byte ends the formula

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

    const float xs[] = {0, 1, -2.5f, 0.5f, 3.1415927f, 1e30f, -INFINITY, NAN};
    for (float x : xs) {
        setxxx(x);
        calculus_err = 0;
        float first = root.returnvalue();
        int firsterr = calculus_err;
        calculus_err = 0;
        float again = root.returnvalue();
        if (firsterr != calculus_err || !same(first, again))
            __builtin_trap();
    }
    return 0;
}
