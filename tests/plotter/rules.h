// The evaluation rules as they are written, fragment by fragment, and random formulas of every
// shape the grammar allows: the reference that both evaluators of the engine are tested against.
#pragma once

#include "plotter/fragment.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace rules {

// a ^ b as the rule states it, without the shortcuts the engine takes; false when rejected.
inline bool literalpower(float a, float b, float& value) {
    // The product estimates the decimal exponent of the result. 10^33 gives slightly more than 33
    // because of the added 5e-05 and is rejected; 10^32 passes. The addition also keeps the
    // logarithm finite for a = 0. A negative base needs a whole exponent, as pow has no real
    // result otherwise.
    if (b * std::log10(std::fabs(a) + 5e-05) > 33 || (a == 0 && b == 0) ||
        (a < 0 && std::floor(b) != b))
        return false;
    value = static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
    return true;
}

// Comparing bits tells 0 from -0, which == would not; NaNs count as equal whatever their bits.
inline bool samefloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The rules as they are written, fragment by fragment: the flag tested on entry to each one,
// powers by pow.
inline float literal(Base* f);

// Nothing here clears the flag again, so a caller must reset it before the next formula.
inline float literalfail() {
    calculus_err = 1;
    return 0;
}

// The argument is a float widened to double, and the result is rounded to float once. A NaN
// compares false in the limits, so it passes through them; FACT alone tests for it.
inline float literalfunction(LinearFragment::func efunc, double v) {
    using L = LinearFragment;
    switch (efunc) {
    case L::LOG:
        return v <= 5e-05 ? literalfail() : static_cast<float>(std::log(v));
    case L::SIN:
        return static_cast<float>(std::sin(v));
    case L::COS:
        return static_cast<float>(std::cos(v));
    case L::TAN: {
        // t is whole where the tangent has a pole. For v = pi/2 it is 1, the fraction is about 0
        // and the value is rejected.
        double t = v / 3.141592654 + 0.5f;
        return t - std::floor(t) <= 5e-05 ? literalfail() : static_cast<float>(std::tan(v));
    }
    case L::COT:
        return std::fabs(std::tan(v)) <= 5e-05 ? literalfail()
                                               : static_cast<float>(1 / std::tan(v));
    case L::EXP:
        return v > 33 || v == 0 ? literalfail() : static_cast<float>(std::exp(v));
    case L::ABS:
        return static_cast<float>(std::fabs(v));
    case L::ACOS:
        return std::fabs(v) >= 1 ? literalfail() : static_cast<float>(std::acos(v));
    case L::ATAN:
        return static_cast<float>(std::atan(v));
    case L::ASIN:
        return std::fabs(v) >= 1 ? literalfail() : static_cast<float>(std::asin(v));
    case L::ACOT:
        if (v == 0)
            return 1.5707963705062866f;
        // Negative arguments land between pi/2 and pi: for -1 this is 3.1416 - 0.7854 = 2.3562.
        return static_cast<float>(v > 0 ? std::atan(1 / v)
                                        : 3.141592654 - std::fabs(std::atan(1 / v)));
    case L::INT:
        return static_cast<float>(std::floor(v));
    case L::SQR:
        return v <= 0 ? literalfail() : static_cast<float>(std::sqrt(v));
    case L::SINH:
        return static_cast<float>(std::sinh(v));
    case L::COSH:
        return static_cast<float>(std::cosh(v));
    case L::TANH:
        return static_cast<float>(std::tanh(v));
    case L::COTH:
        return std::fabs(std::tanh(v)) <= 5e-05 ? literalfail()
                                                : static_cast<float>(1 / std::tanh(v));
    case L::FACT: // a NaN has no whole number: rejected too
        // 3.00004 counts as 3, but 2.99999 is rejected, its floor being 2. The largest argument is
        // 34, since 35! exceeds the float range.
        if (std::fabs(std::floor(v) - v) >= 5e-05 || v >= 35 || v < 0 || std::isnan(v))
            return literalfail();
        return fact(static_cast<int>(v));
    default:
        return 0;
    }
}

// After a failure the number returned means nothing and only the flag counts. In log(0)+1 the left
// side sets the flag, the right side returns 0 on entry, and the sum is still formed.
inline float literal(Base* f) {
    if (calculus_err)
        return 0;
    if (auto* group = dynamic_cast<PHraseFragment*>(f))
        return literal(group->Value1);
    if (auto* l = dynamic_cast<LinearFragment*>(f)) {
        if (!l->Value1)
            return l->efunc == LinearFragment::DIG   ? l->value
                   : l->efunc == LinearFragment::XXX ? xxx()
                   : l->efunc == LinearFragment::PII ? 3.1415927410125732f
                                                     : 0;
        return literalfunction(l->efunc, literal(l->Value1));
    }
    // Whatever is neither of the two kinds above is taken to be a MainFragment without a check, so
    // f must not be null.
    auto* m = dynamic_cast<MainFragment*>(f);
    // A formula without an operator at its top level has only the first child.
    if (!m->Value2)
        return literal(m->Value1);
    float a = literal(m->Value1);
    float b = literal(m->Value2);
    float v = 0;
    switch (m->efunc) {
    case MainFragment::ADD:
        return a + b;
    case MainFragment::SUB:
        return a - b;
    case MainFragment::MUL:
        return a * b;
    case MainFragment::DIV:
        // Divisors closer to 0 than 5e-05 are rejected: 1/0.0001 still gives 10000.
        return std::fabs(b) < 5e-05 ? literalfail() : a / b;
    case MainFragment::POW:
        return literalpower(a, b, v) ? v : literalfail();
    }
    return 0;
}

// A random formula of every shape the grammar allows, up to depth levels of nesting.
inline std::string randomformula(std::mt19937& random, int depth) {
    static const char* const names[] = {"log",  "sin",  "cos",  "tan",  "cot", "exp", "abs",
                                        "acos", "atan", "asin", "acot", "int", "sqr", "sinh",
                                        "cosh", "tanh", "coth", "!",    "SIN", "Atan"};
    static const char* const primaries[] = {"x",   "x", "X",   "pi",      "0",         "1",  "2",
                                            "3",   "4", "0.5", "1.5",     "33",        "35", "10",
                                            "1e8", "7", "8",   "0.00005", "100000000", ".5"};
    auto pick = [&](auto& table) { return table[random() % std::size(table)]; };
    // At depth 0 the choice is forced to a primary, which ends the recursion.
    int choice = depth <= 0 ? 0 : static_cast<int>(random() % 10);
    if (choice < 2)
        return pick(primaries);
    if (choice < 5) {
        std::string name = pick(names), argument = randomformula(random, depth - 1);
        // One call in four goes without parentheses, and the name then takes only what directly
        // follows: sinx^2 is the square of sin(x).
        return name + (random() % 4 ? "(" + argument + ")" : argument);
    }
    if (choice < 6) {
        // Two opening parentheses get a single closing one, since a missing final ')' is accepted.
        std::string opening(1 + random() % 2, '(');
        return opening + randomformula(random, depth - 1) + ")";
    }
    std::string left = randomformula(random, depth - 1), right = randomformula(random, depth - 1);
    char op = "+-*/^^*"[random() % 7];
    // Left bare, an operand may regroup with the operator: x+1 before *2 reads as x+(1*2).
    if (random() % 2)
        left = "(" + left + ")";
    if (random() % 2)
        right = (random() % 4 ? "(" : "(-") + right + ")";
    return left + op + right;
}

} // namespace rules
