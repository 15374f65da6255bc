// The two sources of samples of the plots: the batches answer every argument they are asked
// with the walk's value and failure, whether the loop follows the path they guess or not.
#include "formulas.h"
#include "plotter/batches.h"
#include "plotter/fragment.h"
#include "plotter/samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using formulas::samefloat;

float fine(float at) {
    return at + 0.001f;
}
float jump(float at) {
    return std::floor(at) + 1;
}
float back(float at) {
    return at - 0.5f;
}

// A path from 0 to 8 whose argument is twice the position, and one from -2 to 2 so steep that
// only positions from -1.1 to 1.1 have an argument a float can hold.
const Path twice{0, 8, 2, 0, {fine, jump, back}};
const Path steep{-2, 2, 3e38f, 0, {fine, jump, back}};

// Asks both sources for the arguments xs in turn and compares every value and failure.
void compare(const std::string& text, const Path& path, const std::vector<float>& xs) {
    std::string copy = text;
    calculus_err = 0;
    MainFragment m1(copy.data());
    ASSERT_EQ(calculus_err, 0) << text;
    std::unique_ptr<Samples> walk = walksamples(m1, path), batches = batchsamples(m1, path);
    for (size_t k = 0; k < xs.size(); k++) {
        calculus_err = 0;
        float want = walk->value(xs[k]);
        int wantfailed = calculus_err;
        calculus_err = 0;
        float got = batches->value(xs[k]);
        ASSERT_EQ(calculus_err, wantfailed) << text << " at " << xs[k] << ", sample " << k;
        if (!wantfailed) {
            ASSERT_TRUE(samefloat(got, want)) << text << " at " << xs[k] << ": " << got;
        }
        ASSERT_TRUE(samefloat(xxx(), xs[k])) << "the formula variable is left at the sample";
    }
}

// Arguments along the path with turns between its steps, off it, repeated, and 0 against -0.
std::vector<std::vector<float>> walks(std::mt19937& random, const Path& path) {
    std::vector<std::vector<float>> out;
    std::vector<float> along;
    float at = path.start, x;
    while (at < path.end && along.size() < 3000) {
        if (argument(path, at, x))
            along.push_back(x);
        at = path.steps[random() % 10 < 8 ? 0 : random() % 3](at);
    }
    out.push_back(along);
    std::uniform_real_distribution<float> anywhere(-20, 20);
    std::vector<float> off;
    for (int k = 0; k < 300; k++)
        off.push_back(k % 3 || along.empty() ? anywhere(random) : along[random() % along.size()]);
    out.push_back(off);
    out.push_back({0, 0, -0.0f, 0, 2.002f, 2.002f, 2.004f, 1e30f, -1e30f, 16, 0.002f, 0.004f});
    return out;
}

TEST(Samples, BatchesAnswerEveryArgumentAsTheWalk) {
    std::vector<std::string> texts = {"x", "1/x", "log(x)", "sqr(x-3)", "tan(x)", "!x", "1/(0-x)"};
    std::mt19937 random(7);
    while (texts.size() < 60) {
        std::string text = formulas::randomformula(random, 1 + texts.size() % 5), copy = text;
        calculus_err = 0;
        MainFragment m1(copy.data());
        if (!calculus_err)
            texts.push_back(text);
    }
    for (const std::string& text : texts)
        for (const Path& path : {twice, steep})
            for (const std::vector<float>& xs : walks(random, path))
                compare(text, path, xs);
}

TEST(Samples, APathThatNeverMovesOrHasNoArgumentsStillAnswers) {
    const Path stuck{0, 1, 1, 0, {[](float at) { return at; }}};
    const Path none{2, 3, 3e38f, 0, {fine}};
    const Path empty{1, 0, 1, 0, {fine}};
    for (const Path& path : {stuck, none, empty})
        compare("sqr(x-0.5)", path, {0, 0.25f, 0.5f, 0.75f, 1, 0, 0});
}

} // namespace
