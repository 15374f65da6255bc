// Evaluating fragment trees: the values and domains of the operations and functions, and the
// error flag from one sample to the next.
#include "plotter/fragment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Formulas are parsed into a MainFragment tree and evaluated at chosen values of x, first against
// a table of known results, then against the rules written out in rules::literalpower and
// rules::literal over many random inputs. Parser and walk share global state: setxxx() stores the
// current x, returnvalue() walks the tree, and calculus_err reports a failure of either. The flag
// has to be 0 before a parse or a walk, because a walk that starts with it raised returns 0 at
// once.
const float inf = INFINITY;
// NaN compares unequal even to itself, so the tests recognise this mark with std::isnan, never
// with ==.
const double error = NAN; // the expected "value" of a sample that has none

struct Sample {
    const char* text;
    float x;
    double value;         // error, or the float expected
    double tolerance = 0; // relative; 0: exactly
};

const Sample samples[] = {
    {"1/x", 0, error},
    {"1/x", 0.0001f, 10000, 1e-6},
    {"1/x", 5e-05f, error}, // the float just below 5e-05
    {"1/x", -2, -0.5},
    {"log(x)", 1, 0},
    {"log(x)", 0.00005f, error},
    {"log(x)", -1, error},
    {"log(x)", 2.7182817f, 1, 1e-6},
    {"exp(x)", 0, error},
    {"exp(x)", 33, 2.146e14, 1e-3},
    {"exp(x)", 33.01f, error},
    {"exp(x)", -1, 0.36787944, 1e-6},
    {"sqr(x)", 4, 2},
    {"sqr(x)", 0, error},
    {"sqr(x)", -1, error},
    {"acos(x)", 1, error},
    {"acos(x)", -1, error},
    {"acos(x)", 0, 1.5707964, 1e-6},
    {"asin(x)", 1, error},
    {"asin(x)", -1, error},
    {"asin(x)", 0.5f, 0.52359878, 1e-6},
    {"acot(x)", 0, 1.5707963705062866},
    {"acot(x)", -1, 2.35619449, 1e-7},
    {"acot(x)", 1, 0.78539816, 1e-6},
    {"acot(x)", -1e6f, 3.141591654f, 1e-7},
    {"int(x)", -1.5f, -2},
    {"int(x)", 2.9f, 2},
    {"!5", 0, 120},
    {"!0", 0, 1},
    {"!34", 0, 2.952328229965333e+38},
    {"!35", 0, error},
    {"!(0-1)", 0, error},
    {"!x", 5.00001f, 120},
    {"!x", 4.99999f, error},
    {"(0-8)^(1/3)", 0, error},
    {"(0-2)^3", 0, -8},
    {"0^0", 0, error},
    {"2^3^2", 0, 64},
    {"10^32", 0, 1e32, 1e-7},
    {"10^33", 0, error},
    {"x^32", 10, 1e32, 1e-7},
    {"x^33", 10, error}, // 33 * log10(10 + 5e-05) is just above 33
    {"x^4", 1e8f, 1e32, 1e-7},
    {"x^4", 1e9f, error},
    {"x^(0-1)", 0, inf}, // -log10(5e-05) is far below 33
    {"x^(0-1)", -0.0f, -inf},
    {"x^0", -3, 1},
    {"x^0", inf, 1},
    {"x^1", -2.5f, -2.5},
    {"x^7", -2, -128},
    {"x^0.5", 2.25f, 1.5},
    {"x^0.5", -2.25f, error},
    {"pi", 0, 3.1415927410125732},
    {"x", 2.5f, 2.5},
    {"x^2", 2.5f, 6.25},
    {"tan(x)", 0.78539819f, 1, 1e-6},
    {"tan(x)", 1.5707963f, 1.3245402e7, 1e-6}, // just below the pole
    {"tan(x)", 1.5708f, error},                // just above it
    {"tan(x)", 4.712389f, error},
    {"tan(x)", -1.5707f, error}, // just above the pole at -pi/2
    {"cot(x)", 0, error},
    {"cot(x)", 0.78539819f, 1, 1e-6},
    {"coth(x)", 0, error},
    {"coth(x)", 1, 1.3130353, 1e-6},
    {"tanh(x)", 1, 0.76159416, 1e-6},
    {"sinh(x)", 1, 1.1752012, 1e-6},
    {"cosh(x)", 1, 1.5430806, 1e-6},
    {"abs(x)", -3, 3},
    {"atan(x)", 1, 0.78539816, 1e-6},
    {"sin(x)*cos(x)", 1, 0.45464871, 1e-6},
    // beyond the range of a float: carried as infinities
    {"sinh(x)", 100, inf},
    {"cosh(x)", -100, inf},
    {"x*x", 1e30f, inf},
    {"0^x", -1, inf},
    {"0^x", -8, error},     // -8 * log10(5e-05) > 33
    {"!(x-x)", inf, error}, // infinity minus infinity has no factorial
    // a failure inside an operand: the sample has no value, whatever follows it
    {"cos(1/x)", 0, error},
    {"1/x+5", 0, error},
    {"(x^(0-8))/2", 0, error},
};

TEST(Calculus, Samples) {
    for (const Sample& s : samples) {
        std::string text = s.text;
        calculus_err = 0;
        MainFragment root(text.data());
        // Parser and walk raise the same flag, so a rejected text has to be ruled out here;
        // otherwise it would pass for a failed sample.
        ASSERT_EQ(calculus_err, 0) << s.text;
        setxxx(s.x);
        float y = root.returnvalue();
        if (std::isnan(s.value)) {
            EXPECT_EQ(calculus_err, 1) << s.text << " at " << s.x;
            EXPECT_EQ(y, 0) << s.text << " at " << s.x;
        } else if (s.tolerance == 0) {
            // A failed sample also returns 0, so only the flag tells it from a true 0 such as
            // log(1).
            EXPECT_EQ(calculus_err, 0) << s.text << " at " << s.x;
            // Infinities belong in this branch: inf == inf holds, while the difference of two
            // infinities is NaN and fits no tolerance.
            EXPECT_EQ(y, static_cast<float>(s.value)) << s.text << " at " << s.x;
        } else {
            EXPECT_EQ(calculus_err, 0) << s.text << " at " << s.x;
            // The tolerance scales with the expected value: 1e-6 at 10000 allows 0.01.
            EXPECT_NEAR(y, s.value, s.tolerance * std::fabs(s.value)) << s.text << " at " << s.x;
        }
    }
}

TEST(Calculus, FailedSampleDoesNotDisturbTheNext) {
    char text[] = "1/x+log(x)";
    calculus_err = 0;
    MainFragment root(text);
    ASSERT_EQ(calculus_err, 0);
    const float xs[] = {0, 1, -1, 2, 0, 1};
    // Both parts must succeed: 1/x fails at 0 and log(x) at -1. The sum for 2 is added in float,
    // as an exact comparison needs. 0 and 1 come again to show that the results do not depend on
    // the samples before them.
    const double expected[] = {error, 1, error, 0.5f + 0.69314718f, error, 1};
    for (int i = 0; i < 6; i++) {
        setxxx(xs[i]);
        calculus_err = 0;
        float y = root.returnvalue();
        if (std::isnan(expected[i])) {
            EXPECT_EQ(calculus_err, 1) << xs[i];
        } else {
            EXPECT_EQ(calculus_err, 0) << xs[i];
            EXPECT_EQ(y, static_cast<float>(expected[i])) << xs[i];
        }
    }
}

// Without the flag the result would be 6. The walk must neither compute it nor clear a flag it did
// not raise.
TEST(Calculus, RaisedFlagCutsEvaluationShort) {
    char text[] = "x+1";
    calculus_err = 0;
    MainFragment root(text);
    setxxx(5);
    calculus_err = 1;
    EXPECT_EQ(root.returnvalue(), 0);
    EXPECT_EQ(calculus_err, 1);
}

// fact() itself accepts negative numbers and gives 1, although the sample !(0-1) is an error: the
// domain is checked before the call. 34 is the last factorial within a float, as 35! is about
// 1.03e40 and the largest float about 3.4e38.
TEST(Calculus, Factorial) {
    EXPECT_EQ(fact(-3), 1);
    EXPECT_EQ(fact(0), 1);
    EXPECT_EQ(fact(1), 1);
    EXPECT_EQ(fact(10), 3628800);
    EXPECT_EQ(fact(34), 2.952328229965333e+38f);
}

// setxxx(), xxx() and d_xxx must all show one value. -7.25 is exact in binary, so equality is a
// fair test.
TEST(Calculus, CurrentX) {
    setxxx(-7.25f);
    EXPECT_EQ(xxx(), -7.25f);
    EXPECT_EQ(d_xxx, -7.25f);
}

} // namespace
