// Evaluating the fragment tree at the current x. Every value handed up is a float; each
// operation works in double precision in between. A sample outside a function's domain raises
// calculus_err and gives 0. Results too large for a float are carried as infinities.
//
// The walk runs for every plotted sample, so it is lean. A fragment recognises its children
// by their type (the classes are final) and works them out in its own code rather than
// through the virtual call: numbers and x are read, a group is its content, an operation
// below is worked out on the spot one level deep and called directly below that, a function
// is called directly; a fragment of any other class is asked through returnvalue.
// calculus_err is tested where a caller enters the tree and where the value leaves it, not at
// every fragment: after a failure the walk goes on computing values that are thrown away,
// every rule that fails on the way raises the flag as before, and the value handed out with
// a raised flag is 0.
#include "fragment.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <typeinfo>

float d_xxx = 0;

static constexpr double smallness = 5e-05; // divisors, logarithms, poles closer to 0 than this fail
// The least float not below 5e-05: a float is below 5e-05 exactly when it is below this one,
// so a float is compared without its conversion to double.
static constexpr float smallfloat = 0x1.a36e3p-15f;
static_assert(smallfloat > smallness &&
              std::bit_cast<float>(std::bit_cast<std::uint32_t>(smallfloat) - 1) < smallness);
static const float explimit = 33; // no power above about 10^33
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

// The POW rule in full, out of the walk's way.
[[gnu::noinline]] static float powerrule(float a, float b) {
    if (toolarge(a, b))
        return fail();
    if (a == 0 && b == 0)
        return fail();
    if (a < 0 && std::floor(b) != b)
        return fail(); // a negative base needs a whole exponent
    return power(a, b);
}

// An operation on its operands' values, the cheap cases first.
static inline float operate(MainFragment::mainfunc efunc, float a, float b) {
    if (efunc == MainFragment::ADD)
        return a + b;
    if (efunc == MainFragment::SUB)
        return a - b;
    if (efunc == MainFragment::MUL)
        return a * b;
    if (efunc == MainFragment::DIV) {
        if (std::fabs(b) < smallfloat)
            return fail();
        return a / b;
    }
    // POW: a base of at most 1e8 to the power 2, 3 or 4 passes every check of the rule
    if (std::fabs(a) <= 1e8f) {
        double d = a;
        if (b == 2)
            return static_cast<float>(d * d);
        if (b == 3)
            return static_cast<float>(d * d * d);
        if (b == 4)
            return static_cast<float>((d * d) * (d * d));
    }
    return powerrule(a, b);
}

// Whether l is a number or x; its value in v.
static inline bool numberorx(const LinearFragment& l, float& v) {
    if (l.efunc == LinearFragment::XXX) [[likely]] {
        v = xxx();
        return true;
    }
    if (l.efunc == LinearFragment::DIG) [[likely]] {
        v = l.value;
        return true;
    }
    return false;
}

// The same for any fragment.
static inline bool numberorx(Base& f, float& v) {
    return &typeid(f) == &typeid(LinearFragment) && numberorx(static_cast<LinearFragment&>(f), v);
}

// A primary: a number, x, pi, or a function applied to its argument.
[[gnu::noinline]] static float linearvalue(LinearFragment& l);
// An operation, or a root's single operand.
[[gnu::noinline]] static float mainvalue(MainFragment& m);

// The value of the fragment p. An operation is worked out here when inner is set (its
// operands with inner clear), otherwise called.
template <bool inner> static inline float valueof(Base* p) {
    for (;;) {
        Base& f = *p;
        const std::type_info& type = typeid(f);
        if (&type == &typeid(LinearFragment)) [[likely]] {
            LinearFragment& l = static_cast<LinearFragment&>(f);
            float v;
            if (numberorx(l, v))
                return v;
            return linearvalue(l);
        }
        if (&type == &typeid(MainFragment)) {
            MainFragment& m = static_cast<MainFragment&>(f);
            if (!inner || !m.Value2)
                return mainvalue(m);
            float a = valueof<false>(m.Value1);
            float b = valueof<false>(m.Value2);
            return operate(m.efunc, a, b);
        }
        if (&type != &typeid(PHraseFragment))
            return f.returnvalue();
        p = static_cast<PHraseFragment&>(f).Value1; // a group is its content
    }
}

// The operands of m, left first, and the operation.
[[gnu::always_inline]] static inline float operation(MainFragment& m) {
    if (!m.Value2)
        return valueof<true>(m.Value1);
    float a = valueof<true>(m.Value1);
    float b = valueof<true>(m.Value2);
    return operate(m.efunc, a, b);
}

static float mainvalue(MainFragment& m) {
    return operation(m);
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

static float linearvalue(LinearFragment& l) {
    if (l.Value1)
        return apply(l.efunc, valueof<false>(l.Value1));
    switch (l.efunc) {
    case LinearFragment::DIG:
        return l.value;
    case LinearFragment::XXX:
        return xxx();
    case LinearFragment::PII:
        return pii;
    default:
        return 0; // a name without argument: only in a rejected tree
    }
}

// Where a caller enters the tree: nothing is evaluated while the flag is raised, and the
// value handed out with a raised flag is 0.
[[gnu::noinline]] static float rootvalue(MainFragment& m) {
    float v = operation(m);
    return calculus_err ? 0 : v;
}

// A root on two numbers or x (such as x^3) is worked out without setting up a full walk.
float MainFragment::returnvalue() {
    if (calculus_err)
        return 0;
    float a, b;
    if (!Value2 || !numberorx(*Value1, a) || !numberorx(*Value2, b))
        return rootvalue(*this);
    float v = operate(efunc, a, b);
    return calculus_err ? 0 : v;
}

float PHraseFragment::returnvalue() {
    if (calculus_err)
        return 0;
    float v = valueof<true>(Value1);
    return calculus_err ? 0 : v;
}

float LinearFragment::returnvalue() {
    if (calculus_err)
        return 0;
    float v = linearvalue(*this);
    return calculus_err ? 0 : v;
}
