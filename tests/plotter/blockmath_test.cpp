// The rules worked out for blocks of samples against the rules applied sample by sample: the
// same float and the same failure for the edges of every range the fast formulas serve, for
// random bit patterns, and for every float at a stride through all of them. With
// RETRO_EVERY_FLOAT=1 in the environment the four functions and the powers 5, 60 and 64 are
// checked on every one of the 2^32 floats (some minutes on six threads).
#include "formulas.h"
#include "plotter/blockmath.h"
#include "plotter/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using formulas::samefloat;
using L = LinearFragment;

struct Kind {
    std::string name;
    std::function<void(float*, unsigned char*, int)> block;
    std::function<float(float, unsigned char&)> rule;
};

Kind function(const char* name, void (*block)(float*, unsigned char*, int), int efunc) {
    return {name, block, [efunc](float v, unsigned char& f) { return functionrule(efunc, v, f); }};
}

Kind power(int exponent) {
    return {"x^" + std::to_string(exponent),
            [exponent](float* a, unsigned char* f, int n) { wholepowerblock(a, exponent, f, n); },
            [exponent](float v, unsigned char& f) {
                return powerrule(v, static_cast<float>(exponent), f);
            }};
}

std::vector<Kind> kinds() {
    std::vector<Kind> all = {function("sin", sinblock, L::SIN), function("cos", cosblock, L::COS),
                             function("log", logblock, L::LOG), function("exp", expblock, L::EXP)};
    for (int exponent : {1, 5, 6, 7, 12, 33, 34, 59, 60, 63, 64})
        all.push_back(power(exponent));
    return all;
}

// The number of samples of xs where the block and the rule disagree; the first in first.
int disagreements(const Kind& kind, const std::vector<float>& xs, float& first) {
    std::vector<float> value = xs;
    std::vector<unsigned char> failed(xs.size(), 0);
    kind.block(value.data(), failed.data(), static_cast<int>(xs.size()));
    int bad = 0;
    for (size_t i = 0; i < xs.size(); i++) {
        unsigned char f = 0;
        float y = kind.rule(xs[i], f);
        if (f != failed[i] || (!f && !samefloat(y, value[i]))) {
            if (!bad)
                first = xs[i];
            bad++;
        }
    }
    return bad;
}

// Each float and its neighbours, both signs.
void around(std::vector<float>& xs, float x) {
    for (float v : {x, -x}) {
        xs.push_back(v);
        xs.push_back(std::nextafter(v, INFINITY));
        xs.push_back(std::nextafter(v, -INFINITY));
    }
}

TEST(BlockMath, EdgesAndRandomFloats) {
    std::vector<float> xs = {INFINITY, -INFINITY, NAN, -NAN};
    for (float x : {0.0f,        FLT_TRUE_MIN, FLT_MIN, FLT_MAX, 5e-05f, 1.0f,    0.5f,  2.0f,
                    1.41421356f, 0.70710678f,  33.0f,   87.0f,   88.0f,  0x1p19f, 1e8f,  1e30f,
                    3.5481339f,  0.8f,         0.233f,  0.173f,  1e-20f, 1e-38f,  1e-45f})
        around(xs, x);
    // the floats nearest the multiples of pi/2, where the quarter turns are taken off
    for (int k = 1; k < 400000; k += 1 + k / 8)
        around(xs, static_cast<float>(k * 1.5707963267948966));
    std::mt19937 random(29);
    while (xs.size() < 2000000) {
        xs.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
        xs.push_back(static_cast<float>(random() % 2000001) / 100000 - 10);
    }
    for (const Kind& kind : kinds()) {
        float first = 0;
        EXPECT_EQ(disagreements(kind, xs, first), 0) << kind.name << ", first at " << first;
    }
}

// Blocks of any length, the chunks inside included: the same as one sample at a time.
TEST(BlockMath, AnyLength) {
    std::vector<float> xs;
    for (int i = 0; i < 700; i++)
        xs.push_back(static_cast<float>(i) / 37 - 9);
    for (const Kind& kind : kinds())
        for (int n : {0, 1, 3, 255, 256, 257, 700}) {
            std::vector<float> value(xs.begin(), xs.begin() + n);
            value.push_back(-1);
            std::vector<unsigned char> failed(n + 1, 0);
            failed[n] = 9;
            kind.block(value.data(), failed.data(), n);
            for (int i = 0; i < n; i++) {
                unsigned char f = 0;
                float y = kind.rule(xs[i], f);
                ASSERT_EQ(failed[i], f) << kind.name << " at " << xs[i];
                if (!f) {
                    ASSERT_TRUE(samefloat(value[i], y)) << kind.name << " at " << xs[i];
                }
            }
            EXPECT_EQ(value[n], -1) << kind.name; // nothing touched past n
            EXPECT_EQ(failed[n], 9) << kind.name;
        }
}

// A failure marked before stays marked.
TEST(BlockMath, KeepsEarlierFailures) {
    for (const Kind& kind : kinds()) {
        float value[2] = {1.5f, 2.5f};
        unsigned char failed[2] = {1, 0};
        kind.block(value, failed, 2);
        EXPECT_EQ(failed[0], 1) << kind.name;
    }
}

// The floats from bits first, first + stride, ... below 2^32, on six threads.
void sweep(const Kind& kind, uint64_t stride) {
    std::atomic<int> bad = 0;
    std::atomic<uint32_t> first = 0;
    const uint64_t threads = 6, all = uint64_t{1} << 32, share = all / threads;
    std::vector<std::thread> workers;
    for (uint64_t t = 0; t < threads; t++)
        workers.emplace_back([&, t] {
            std::vector<float> xs;
            for (uint64_t bits = t * share; bits < (t + 1) * share; bits += stride) {
                xs.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits)));
                if (xs.size() == 65536 || bits + stride >= (t + 1) * share) {
                    float at = 0;
                    if (int n = disagreements(kind, xs, at)) {
                        bad += n;
                        first = std::bit_cast<uint32_t>(at);
                    }
                    xs.clear();
                }
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(bad, 0) << kind.name << ", at " << std::bit_cast<float>(first.load());
}

TEST(BlockMath, FloatsThroughTheWholeRange) {
    const char* every = std::getenv("RETRO_EVERY_FLOAT");
    for (const Kind& kind : kinds()) {
        bool whole = every && std::string(every) == "1" &&
                     (kind.name.find('^') == std::string::npos || kind.name == "x^5" ||
                      kind.name == "x^60" || kind.name == "x^64");
        sweep(kind, whole ? 1 : 4099);
    }
}

} // namespace
