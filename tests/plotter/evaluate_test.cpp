// Evaluating many samples at once: for every formula and every x the float and the failure of
// the walk.
#include "formulas.h"
#include "plotter/evaluate.h"
#include "plotter/fragment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using formulas::samefloat;

const float inf = INFINITY;

// Compares evaluate with the walk on the tree of text at xs; false if the text is rejected.
bool agrees(const std::string& text, const std::vector<float>& xs) {
    std::string copy = text;
    calculus_err = 0;
    MainFragment root(copy.data());
    if (calculus_err)
        return false;
    std::vector<float> value(xs.size(), -1);
    std::vector<unsigned char> failed(xs.size(), 7);
    evaluate(root, xs.data(), static_cast<int>(xs.size()), value.data(), failed.data());
    for (size_t i = 0; i < xs.size(); i++) {
        setxxx(xs[i]);
        calculus_err = 0;
        float walked = root.returnvalue();
        int walkerr = calculus_err;
        EXPECT_EQ(failed[i], walkerr) << text << " at " << xs[i];
        if (walkerr) {
            EXPECT_EQ(walked, 0) << text << " at " << xs[i];
        } else if (!failed[i]) {
            EXPECT_TRUE(samefloat(value[i], walked))
                << text << " at " << xs[i] << ": " << value[i] << ", walked " << walked;
        }
        if (::testing::Test::HasFailure())
            return true;
    }
    return true;
}

TEST(Evaluate, RandomFormulasAgreeWithTheWalk) {
    std::mt19937 random(17);
    std::vector<float> xs = {0,          -0.0f,   1,   -1,        2,    0.5f,
                             5e-05f,     -5e-05f, 33,  34.00001f, 1e8f, -1e9f,
                             1.5707963f, 1.5708f, inf, -inf,      NAN};
    // more than one block, and a last block that is not full
    for (int i = 0; i < 300; i++)
        xs.push_back(static_cast<float>(static_cast<int>(random() % 20001) - 10000) / 1000);
    int accepted = 0;
    for (int n = 0; n < 3000 && !HasFailure(); n++)
        accepted += agrees(formulas::randomformula(random, 1 + n % 8), xs);
    EXPECT_GT(accepted, 1000);
}

// The plots' formulas over their own samples, and formulas whose failures lie in the middle of
// a stretch.
TEST(Evaluate, PlotFormulas) {
    std::vector<float> xs;
    for (int i = 0; i < 640; i++)
        xs.push_back(static_cast<float>(i) * 0.019634955f - 6.283185308f);
    for (int i = 0; i < 6500; i++)
        xs.push_back(static_cast<float>(i) * 0.001f);
    for (const char* text : {"sin(x)*cos(x)", "x^3", "(x+1)/(x-1)", "sqr(abs(x))*exp(0-x/4)",
                             "sin(sin(sin(x)))", "2*x+3*x^2-4*x^3+x^4/5", "log(x)", "tan(x)",
                             "1/x+log(x)", "!x", "x^x", "(0-x)^(1/3)", "acot(x)-coth(x)", "log(0)"})
        EXPECT_TRUE(agrees(text, xs)) << text;
}

// Powers with whole exponents are products where the rule cannot fail: the same floats as pow,
// also at the edges where the rule takes over.
TEST(Evaluate, SmallPowersAreThePowersOfTheRule) {
    std::vector<float> xs = {0,      -0.0f,  1e8f, -1e8f, 1.0000001e8f, 1.7782794e8f, 3.1622776e16f,
                             1e11f,  -1e11f, inf,  -inf,  NAN,          1e-45f,       -3e-39f,
                             4.6e7f, 2e-5f};
    std::mt19937 random(5);
    while (xs.size() < 400000) {
        uint32_t bits = random();
        float a;
        std::memcpy(&a, &bits, sizeof a);
        xs.push_back(a);
        xs.push_back(static_cast<float>(random() % 2000000) / 1000 - 1000);
    }
    for (const char* text : {"x^2", "x^3", "x^4", "(x)^2", "x^2^2", "x^2.0", "x^1", "x^5", "x^7",
                             "x^33", "(x/8)^60", "x^64", "x^65", "x^0", "x^2.5"})
        EXPECT_TRUE(agrees(text, xs)) << text;
}

TEST(Evaluate, BatchesOfAnySize) {
    std::vector<float> xs;
    for (int i = 0; i < 1000; i++)
        xs.push_back(static_cast<float>(i) / 7 - 50);
    char text[] = "1/x+sin(x)^2";
    calculus_err = 0;
    MainFragment root(text);
    ASSERT_EQ(calculus_err, 0);
    std::vector<float> whole(xs.size());
    std::vector<unsigned char> wholefailed(xs.size());
    evaluate(root, xs.data(), 1000, whole.data(), wholefailed.data());
    for (int n : {0, 1, 255, 256, 257, 513}) {
        std::vector<float> value(n + 1, -1);
        std::vector<unsigned char> failed(n + 1, 9);
        evaluate(root, xs.data() + 100, n, value.data(), failed.data());
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(failed[i], wholefailed[100 + i]) << n;
            if (!failed[i]) {
                EXPECT_TRUE(samefloat(value[i], whole[100 + i])) << n;
            }
        }
        EXPECT_EQ(value[n], -1) << n; // nothing written past n
        EXPECT_EQ(failed[n], 9) << n;
    }
}

// A program compiled once gives every batch what evaluate gives, also once the tree is gone.
TEST(Evaluate, ProgramCompiledOnceServesEveryBatch) {
    std::vector<float> xs;
    for (int i = 0; i < 600; i++)
        xs.push_back(static_cast<float>(i) / 50 - 6);
    std::string text = "sqr(x)*tan(x)/(x-1)+!3";
    calculus_err = 0;
    auto* root = new MainFragment(text.data());
    ASSERT_EQ(calculus_err, 0);
    std::vector<float> expected(600);
    std::vector<unsigned char> expectedfailed(600);
    evaluate(*root, xs.data(), 600, expected.data(), expectedfailed.data());
    Program program(*root);
    delete root;
    for (int first : {0, 300, 17, 599}) {
        int n = std::min(283, 600 - first);
        std::vector<float> value(n);
        std::vector<unsigned char> failed(n);
        program.evaluate(xs.data() + first, n, value.data(), failed.data());
        for (int i = 0; i < n; i++) {
            ASSERT_EQ(failed[i], expectedfailed[first + i]) << xs[first + i];
            if (!failed[i]) {
                ASSERT_TRUE(samefloat(value[i], expected[first + i])) << xs[first + i];
            }
        }
    }
}

TEST(Evaluate, LeavesTheWalksStateAlone) {
    char text[] = "1/x";
    calculus_err = 0;
    MainFragment root(text);
    setxxx(3);
    calculus_err = 0;
    float x = 0, value;
    unsigned char failed;
    evaluate(root, &x, 1, &value, &failed);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(calculus_err, 0);
    EXPECT_EQ(xxx(), 3);
}

} // namespace
