// The rules of evaluation, each written once: the value of an operation on two operands or of a
// function on its argument, and whether the sample has a value at all. The walk of the tree
// (calculus.cpp) and the evaluator of many samples at once (evaluate.cpp) both apply them.
//
// Each rule sets failed to 1 where the sample has no value and leaves it alone elsewhere; the
// value it gives a failing sample means nothing. Every operation works in double precision and
// hands up a float.
#pragma once

#include "bounds.h"
#include "fragment.h"

#include <cmath>

// a / b: no value where b is closer to 0 than smallness.
inline float divisionrule(float a, float b, unsigned char& failed) {
    failed |= std::fabs(b) < smallness;
    return a / b;
}

// a ^ b: no value above about 10^33, for 0^0, or for a negative base with an exponent that is
// not a whole number.
inline float powerrule(float a, float b, unsigned char& failed) {
    if (b * std::log10(std::fabs(a) + smallness) > explimit || (a == 0 && b == 0) ||
        (a < 0 && std::floor(b) != b)) {
        failed = 1;
        return 0;
    }
    return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
}

// The function efunc of LinearFragment applied to its argument v (a float, widened).
inline float functionrule(int efunc, double v, unsigned char& failed) {
    switch (efunc) {
    case LinearFragment::LOG:
        failed |= v <= smallness;
        return static_cast<float>(std::log(v));
    case LinearFragment::SIN:
        return static_cast<float>(std::sin(v));
    case LinearFragment::COS:
        return static_cast<float>(std::cos(v));
    case LinearFragment::TAN: {
        // poles at pi/2 + k*pi, with a narrow stretch above each one
        double t = v / pitan + half;
        failed |= t - std::floor(t) <= smallness;
        return static_cast<float>(std::tan(v));
    }
    case LinearFragment::COT:
        failed |= std::fabs(std::tan(v)) <= smallness;
        return static_cast<float>(1 / std::tan(v));
    case LinearFragment::EXP:
        failed |= v > explimit || v == 0;
        return static_cast<float>(std::exp(v));
    case LinearFragment::ABS:
        return static_cast<float>(std::fabs(v));
    case LinearFragment::ACOS:
        failed |= std::fabs(v) >= 1;
        return static_cast<float>(std::acos(v));
    case LinearFragment::ATAN:
        return static_cast<float>(std::atan(v));
    case LinearFragment::ASIN:
        failed |= std::fabs(v) >= 1;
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
        failed |= v <= 0;
        return static_cast<float>(std::sqrt(v));
    case LinearFragment::SINH:
        return static_cast<float>(std::sinh(v));
    case LinearFragment::COSH:
        return static_cast<float>(std::cosh(v));
    case LinearFragment::TANH:
        return static_cast<float>(std::tanh(v));
    case LinearFragment::COTH:
        failed |= std::fabs(std::tanh(v)) <= smallness;
        return static_cast<float>(1 / std::tanh(v));
    case LinearFragment::FACT:
        // only whole numbers, or just above them; a NaN has no whole number to truncate to
        if (std::fabs(std::floor(v) - v) >= smallness || v >= factlimit || v < 0 || v != v) {
            failed = 1;
            return 0;
        }
        return fact(static_cast<int>(v));
    default:
        return 0;
    }
}
