// Evaluating the fragment tree at the current x. Every value handed up is a float; each
// operation works in double precision in between. A sample outside a function's domain raises
// calculus_err and gives 0. Results too large for a float are carried as infinities.
#include "fragment.h"

#include <cmath>

float d_xxx = 0;

void setxxx(float x) {
    d_xxx = x;
}

float xxx() {
    return d_xxx;
}

static const double smallness = 5e-05; // divisors, logarithms, poles closer to 0 than this fail
static const float explimit = 33;      // no power above about 10^33
static const float factlimit = 35;
static const float pii = 3.1415927410125732f;
static const double pitan = 3.141592654; // pi for the poles of the tangent and for acot
static const float half = 0.5;
static const float halfpi = 1.5707963705062866f;

float fact(int val) {
    if (val <= 0)
        return 1;
    return val * fact(val - 1);
}

// The sample has no value.
static float fail() {
    calculus_err = 1;
    return 0;
}

// Whether a to the power b is out of bounds: b * log10(|a| + 5e-05) > 33. The logarithm is
// left out where the answer is plain: with b from 0 to 4 and |a| up to 1e8 the product is at
// most 4 * 8.0000000000002; with b from -7 to 0 at most 7 * 4.302 (|a| + 5e-05 >= 5e-05).
static bool toolarge(float a, float b) {
    double base = std::fabs(a);
    if (b >= 0 && b <= 4 && base <= 1e8)
        return false;
    if (b < 0 && b >= -7)
        return false;
    return b * std::log10(base + smallness) > explimit;
}

// a to the power b in double precision. The squares, cubes and fourth powers the formulas are
// full of are products: a * a is exact for a float, and one more rounding gives the double
// nearest the power, which pow gives too (the float handed up is the same for every float a,
// checked against the C library's pow for all of them).
static float power(float a, float b) {
    double d = a;
    if (b == 2)
        return static_cast<float>(d * d);
    if (b == 3)
        return static_cast<float>(d * d * d);
    if (b == 4)
        return static_cast<float>((d * d) * (d * d));
    return static_cast<float>(std::pow(d, static_cast<double>(b)));
}

float MainFragment::returnvalue() {
    if (calculus_err)
        return 0;
    if (!Value2)
        return Value1->returnvalue();
    float a = Value1->returnvalue();
    float b = Value2->returnvalue();
    switch (efunc) {
    case ADD:
        return a + b;
    case SUB:
        return a - b;
    case MUL:
        return a * b;
    case DIV:
        if (std::fabs(b) < smallness)
            return fail();
        return a / b;
    case POW:
        if (toolarge(a, b))
            return fail();
        if (a == 0 && b == 0)
            return fail();
        if (a < 0 && std::floor(b) != b)
            return fail(); // a negative base needs a whole exponent
        return power(a, b);
    }
    return 0;
}

float PHraseFragment::returnvalue() {
    if (calculus_err)
        return 0;
    return Value1->returnvalue();
}

// The function of a primary applied to v.
static float apply(LinearFragment::func efunc, double v) {
    switch (efunc) {
    case LinearFragment::LOG:
        if (v <= smallness)
            return fail();
        return static_cast<float>(std::log(v));
    case LinearFragment::SIN:
        return static_cast<float>(std::sin(v));
    case LinearFragment::COS:
        return static_cast<float>(std::cos(v));
    case LinearFragment::TAN: {
        // poles at pi/2 + k*pi, with a narrow stretch above each one
        double t = v / pitan + half;
        if (t - std::floor(t) <= smallness)
            return fail();
        return static_cast<float>(std::tan(v));
    }
    case LinearFragment::COT:
        if (std::fabs(std::tan(v)) <= smallness)
            return fail();
        return static_cast<float>(1 / std::tan(v));
    case LinearFragment::EXP:
        if (v > explimit || v == 0)
            return fail();
        return static_cast<float>(std::exp(v));
    case LinearFragment::ABS:
        return static_cast<float>(std::fabs(v));
    case LinearFragment::ACOS:
        if (std::fabs(v) >= 1)
            return fail();
        return static_cast<float>(std::acos(v));
    case LinearFragment::ATAN:
        return static_cast<float>(std::atan(v));
    case LinearFragment::ASIN:
        if (std::fabs(v) >= 1)
            return fail();
        return static_cast<float>(std::asin(v));
    case LinearFragment::ACOT: // values in (0, pi)
        if (v > 0)
            return static_cast<float>(std::atan(1 / v));
        if (v == 0)
            return halfpi;
        return static_cast<float>(pitan - std::fabs(std::atan(1 / v)));
    case LinearFragment::INT:
        return static_cast<float>(std::floor(v));
    case LinearFragment::SQR:
        if (v <= 0)
            return fail();
        return static_cast<float>(std::sqrt(v));
    case LinearFragment::SINH:
        return static_cast<float>(std::sinh(v));
    case LinearFragment::COSH:
        return static_cast<float>(std::cosh(v));
    case LinearFragment::TANH:
        return static_cast<float>(std::tanh(v));
    case LinearFragment::COTH:
        if (std::fabs(std::tanh(v)) <= smallness)
            return fail();
        return static_cast<float>(1 / std::tanh(v));
    case LinearFragment::FACT:
        // only whole numbers, or just above them; a NaN has no whole number to truncate to
        if (std::fabs(std::floor(v) - v) >= smallness || v >= factlimit || v < 0 || v != v)
            return fail();
        return fact(static_cast<int>(v));
    default:
        return 0;
    }
}

float LinearFragment::returnvalue() {
    if (calculus_err)
        return 0;
    if (!Value1) {
        switch (efunc) {
        case DIG:
            return value;
        case XXX:
            return xxx();
        case PII:
            return pii;
        default:
            return 0;
        }
    }
    float v = Value1->returnvalue();
    return apply(efunc, v);
}
