// Evaluating the fragment tree at the current x: each fragment's value, as a float, from its
// children's values. Every operation works in double precision and hands up a float. A sample
// outside a function's domain raises calculus_err and gives 0; once the flag is raised, every
// fragment gives 0 at once and one whose operand failed gives 0 too, so the first failure
// ends the walk. Results too large for a float
// are carried as infinities.
#include "bounds.h"
#include "fragment.h"

#include <cmath>

float d_xxx = 0;

void setxxx(float x) {
    d_xxx = x;
}

float xxx() {
    return d_xxx;
}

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

float MainFragment::returnvalue() {
    if (calculus_err)
        return 0;
    if (!Value2)
        return Value1->returnvalue();
    float a = Value1->returnvalue();
    float b = Value2->returnvalue();
    if (calculus_err)
        return 0;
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
        if (b * std::log10(std::fabs(a) + smallness) > explimit)
            return fail(); // above about 10^33
        if (a == 0 && b == 0)
            return fail();
        if (a < 0 && std::floor(b) != b)
            return fail(); // a negative base needs a whole exponent
        return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
    }
    return 0;
}

float PHraseFragment::returnvalue() {
    if (calculus_err)
        return 0;
    return Value1->returnvalue();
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
            return 0; // a name without argument: only in a rejected tree
        }
    }
    double v = Value1->returnvalue();
    if (calculus_err)
        return 0;
    switch (efunc) {
    case LOG:
        if (v <= smallness)
            return fail();
        return static_cast<float>(std::log(v));
    case SIN:
        return static_cast<float>(std::sin(v));
    case COS:
        return static_cast<float>(std::cos(v));
    case TAN: {
        // poles at pi/2 + k*pi, with a narrow stretch above each one
        double t = v / pitan + half;
        if (t - std::floor(t) <= smallness)
            return fail();
        return static_cast<float>(std::tan(v));
    }
    case COT:
        if (std::fabs(std::tan(v)) <= smallness)
            return fail();
        return static_cast<float>(1 / std::tan(v));
    case EXP:
        if (v > explimit || v == 0)
            return fail();
        return static_cast<float>(std::exp(v));
    case ABS:
        return static_cast<float>(std::fabs(v));
    case ACOS:
        if (std::fabs(v) >= 1)
            return fail();
        return static_cast<float>(std::acos(v));
    case ATAN:
        return static_cast<float>(std::atan(v));
    case ASIN:
        if (std::fabs(v) >= 1)
            return fail();
        return static_cast<float>(std::asin(v));
    case ACOT: // values in (0, pi)
        if (v > 0)
            return static_cast<float>(std::atan(1 / v));
        if (v == 0)
            return halfpi;
        return static_cast<float>(pitan - std::fabs(std::atan(1 / v)));
    case INT:
        return static_cast<float>(std::floor(v));
    case SQR:
        if (v <= 0)
            return fail();
        return static_cast<float>(std::sqrt(v));
    case SINH:
        return static_cast<float>(std::sinh(v));
    case COSH:
        return static_cast<float>(std::cosh(v));
    case TANH:
        return static_cast<float>(std::tanh(v));
    case COTH:
        if (std::fabs(std::tanh(v)) <= smallness)
            return fail();
        return static_cast<float>(1 / std::tanh(v));
    case FACT:
        // only whole numbers, or just above them; a NaN has no whole number to truncate to
        if (std::fabs(std::floor(v) - v) >= smallness || v >= factlimit || v < 0 || v != v)
            return fail();
        return fact(static_cast<int>(v));
    default:
        return 0;
    }
}
