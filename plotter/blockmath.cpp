// Each function is one loop over the block that the compiler can run on several samples at
// once (no calls, no branches but selections), and a second loop that hands the few samples
// it could not settle to the rule.
#include "blockmath.h"

#include "bounds.h"
#include "rules.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The bits of from as a To of the same size.
template <class To, class From> To bitsas(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Samples worked out in one go: the room the loops keep their doubles in.
const int chunk = 256;

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to a whole number, which the
// low bits of the sum then hold.
const double shifter = 0x1.8p52;

// Whether every double within slack units in the last place of d rounds to the float d rounds
// to. For a normal float (infinity included, from a double below 2^128): d's bits below a
// float's last place lie farther than slack from the point half-way between two floats. Below
// the normal floats, where a float's last place is 2^-149 wherever it stands: d in those units
// lies farther than slack / 2^52 of itself from a half (and so a d below 2^-151 gives a zero of
// its sign). (Integers in 32 bits, which the vector units compare.)
const int32_t slack = 1024;
const int32_t halfway = 1 << 28;
const uint64_t belowfloat = (uint64_t{1} << 29) - 1;
const int32_t leastexponent = 1023 - 126, greatestexponent = 1023 + 127;

inline int exponentof(double d) {
    return static_cast<int32_t>(bitsas<uint64_t>(d) >> 52) & 0x7ff;
}

inline int normalclearly(double d) {
    int32_t below = static_cast<int32_t>(bitsas<uint64_t>(d) & belowfloat) - halfway;
    int32_t exponent = exponentof(d);
    return (std::abs(below) > slack) & (exponent >= leastexponent) & (exponent <= greatestexponent);
}

inline int subnormalclearly(double d) {
    double units = std::fabs(d) * 0x1p149;
    double fraction = std::fabs(units - ((units + shifter) - shifter));
    return (std::fabs(fraction - 0.5) > 0x1p-18) & (exponentof(d) < leastexponent);
}

// Works a block in chunks: fill(b, d, count) puts a double for every sample b[i] in d[i];
// where failing(v) the sample is marked and needs no value; where served(v) and the double
// rounds clearly, its float; elsewhere the rule. Subnormal floats are settled only for the
// formulas that give them (the functions' formulas do not, for the samples they serve).
template <bool subnormals, class Fill, class Failing, class Served, class Rule>
void byformula(float* a, unsigned char* failed, int n, Fill fill, Failing failing, Served served,
               Rule rule) {
    for (int first = 0; first < n; first += chunk) {
        int count = std::min(chunk, n - first);
        float* b = a + first;
        unsigned char* f = failed + first;
        double d[chunk];
        fill(b, d, count);
        for (int i = 0; i < count; i++)
            f[i] |= failing(b[i]);
        // the computed float where it is settled; the sample itself, for the rule, elsewhere
        int unsettled[chunk];
        int any = 0;
        for (int i = 0; i < count; i++) {
            int clearly = normalclearly(d[i]);
            if constexpr (subnormals)
                clearly |= subnormalclearly(d[i]);
            int settled = static_cast<int>(failing(b[i])) | (served(b[i]) & clearly);
            uint32_t keep = 0 - static_cast<uint32_t>(settled);
            b[i] = bitsas<float>((bitsas<uint32_t>(static_cast<float>(d[i])) & keep) |
                                 (bitsas<uint32_t>(b[i]) & ~keep));
            unsettled[i] = settled ^ 1;
            any |= unsettled[i];
        }
        if (any)
            for (int i = 0; i < count; i++)
                if (unsettled[i])
                    b[i] = rule(b[i], f[i]);
    }
}

// The fill of a formula applied to each sample.
template <class Formula> auto each(Formula formula) {
    return [formula](const float* b, double* d, int count) {
        for (int i = 0; i < count; i++)
            d[i] = formula(static_cast<double>(b[i]));
    };
}

// sin and cos: v less a whole number k of quarter turns, r = v - k * pi/2 within about pi/4,
// with pi/2 in three parts, the first two of 30 bits, so that k times each is exact for
// k below 2^23; sin r and cos r by their series; the quarter k & 3 picks one and its sign.
const float quarterlimit = 0x1p19f;
const double twooverpi = 0.6366197723675814;
const double pio2a = 0x1.921fb548p+0, pio2b = -0x1.de973dc8p-31, pio2c = -0x1.9d9cceba3f91fp-62;

// Subnormal samples, and zeros, which the reduction turns to +0, go to the rule.
inline int sineserved(float v) {
    return static_cast<int>(std::fabs(v) <= quarterlimit) &
           static_cast<int>(std::fabs(v) >= FLT_MIN);
}

// c[0] + z * (c[1] + z * (c[2] + ...)).
template <size_t n> double series(double z, const double (&c)[n]) {
    double p = c[n - 1];
    for (size_t i = n - 1; i-- > 0;)
        p = c[i] + z * p;
    return p;
}

// To r^15 and r^14: the next terms are below 2^-53 and 13 units of the value for |r| < pi/4.
const double sinterms[] = {-1.0 / 6,        1.0 / 120,        -1.0 / 5040,         1.0 / 362880,
                           -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000};
const double costerms[] = {-1.0 / 2,       1.0 / 24,        -1.0 / 720,        1.0 / 40320,
                           -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200};

inline double sinseries(double r) {
    double z = r * r;
    return r + r * z * series(z, sinterms);
}

inline double cosseries(double r) {
    double z = r * r;
    return 1 + z * series(z, costerms);
}

// sin v for turn = 0, cos v for turn = 1 (the sine a quarter turn on).
inline double sine(double v, uint64_t turn) {
    double t = v * twooverpi + shifter;
    uint64_t quarter = bitsas<uint64_t>(t) + turn;
    double k = t - shifter;
    double r = ((v - k * pio2a) - k * pio2b) - k * pio2c;
    // the choice by masks, so that both series are worked out for every sample alike
    uint64_t odd = 0 - (quarter & 1);
    uint64_t value =
        (bitsas<uint64_t>(cosseries(r)) & odd) | (bitsas<uint64_t>(sinseries(r)) & ~odd);
    return bitsas<double>(value ^ ((quarter & 2) << 62));
}

// log v: v = m * 2^e with m from sqrt(1/2) to sqrt(2), log m = 2 atanh(s) with
// s = (m - 1) / (m + 1) by its series (|s| < 0.172), e * ln 2 with ln 2 in two parts, the
// first of 32 bits. Adding the bits of 1 less those of sqrt(1/2) to v's carries into the
// exponent exactly where v's mantissa reaches sqrt(2); the mantissa's bits then added to
// those of sqrt(1/2) give m.
const double ln2a = 0x1.62e42ffp-1, ln2b = -0x1.718432a1b0e26p-35;
const uint64_t mantissa = (uint64_t{1} << 52) - 1;

// To s^17: the next term is below 9 units of the value.
const double logterms[] = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,
                           1.0 / 11, 1.0 / 13, 1.0 / 15, 1.0 / 17};

inline double logarithm(double v) {
    const uint64_t sqrthalf = bitsas<uint64_t>(0.7071067811865476);
    uint64_t bits = bitsas<uint64_t>(v) + (bitsas<uint64_t>(1.0) - sqrthalf);
    double m = bitsas<double>((bits & mantissa) + sqrthalf);
    // the exponent as a double: its bits under those of 2^52
    double e = bitsas<double>((bits >> 52) | bitsas<uint64_t>(0x1p52)) - 0x1p52 - 1023;
    double s = (m - 1) / (m + 1);
    double z = s * s;
    double logm = 2 * s + 2 * s * z * series(z, logterms);
    return e * ln2a + (logm + e * ln2b);
}

// exp v: v = k * ln 2 + r with r within ln 2 / 2, exp r by its series, 2^k put in the exponent.
const float explow = -87;
const double invln2 = 1.4426950408889634;

// To r^12: the next term is below 2 units of the value for |r| < ln 2 / 2.
const double expterms[] = {
    1,          1,           1.0 / 2,      1.0 / 6,       1.0 / 24,       1.0 / 120,      1.0 / 720,
    1.0 / 5040, 1.0 / 40320, 1.0 / 362880, 1.0 / 3628800, 1.0 / 39916800, 1.0 / 479001600};

inline double exponential(double v) {
    double t = v * invln2 + shifter;
    uint64_t k = bitsas<uint64_t>(t) - bitsas<uint64_t>(shifter);
    double kd = t - shifter;
    double r = (v - kd * ln2a) - kd * ln2b;
    double p = series(r, expterms);
    return p * bitsas<double>((k + 1023) << 52);
}

// Whether the compiler has vector units to run the functions' formulas on several samples at
// once. Without them (WebAssembly without its vector extension) a formula worked out for one
// sample at a time, two series for sin and cos among it, costs more than the library's
// function, and the functions are the rule's.
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__wasm_simd128__)
constexpr bool vectors = true;
#else
constexpr bool vectors = false;
#endif

// The function efunc of rules.h over a block, by byformula where the vector units serve it.
template <class Fill, class Failing, class Served>
void byfunction(int efunc, float* a, unsigned char* failed, int n, Fill fill, Failing failing,
                Served served) {
    if constexpr (vectors) {
        byformula<false>(a, failed, n, fill, failing, served,
                         [efunc](float v, unsigned char& f) { return functionrule(efunc, v, f); });
    } else {
        for (int i = 0; i < n; i++)
            a[i] = functionrule(efunc, a[i], failed[i]);
    }
}

// The largest float not above smallness: v <= smallness in float, where the vector units
// compare more samples at once.
constexpr float smallfloat = 0x1.a36e2ep-15f;
static_assert(smallfloat <= smallness && 0x1.a36e30p-15f > smallness);

} // namespace

void sinblock(float* a, unsigned char* failed, int n) {
    byfunction(
        LinearFragment::SIN, a, failed, n, each([](double v) { return sine(v, 0); }),
        [](float) { return false; }, sineserved);
}

void cosblock(float* a, unsigned char* failed, int n) {
    byfunction(
        LinearFragment::COS, a, failed, n, each([](double v) { return sine(v, 1); }),
        [](float) { return false; }, sineserved);
}

void logblock(float* a, unsigned char* failed, int n) {
    byfunction(
        LinearFragment::LOG, a, failed, n, each(logarithm), [](float v) { return v <= smallfloat; },
        [](float v) { return v <= FLT_MAX; });
}

void expblock(float* a, unsigned char* failed, int n) {
    byfunction(
        LinearFragment::EXP, a, failed, n, each(exponential),
        [](float v) { return (v > explimit) | (v == 0); }, [](float v) { return v >= explow; });
}

// The product of squarings, a^1, a^2, a^4, ..., for the bits of the exponent, in double: its
// error grows with the exponent, up to a unit in the last place for each, some 64 units for
// the exponents served, far less than slack. The power rule cannot fail where |a| + smallness is
// clearly below 10^(33 / exponent); elsewhere the rule decides.
void wholepowerblock(float* a, int exponent, unsigned char* failed, int n) {
    double limit = std::pow(10.0, static_cast<double>(explimit) / exponent) * (1 - 1e-9);
    auto fill = [exponent](const float* b, double* power, int count) {
        double square[chunk];
        for (int i = 0; i < count; i++) {
            power[i] = 1;
            square[i] = b[i];
        }
        for (int e = exponent;;) {
            if (e & 1)
                for (int i = 0; i < count; i++)
                    power[i] *= square[i];
            e >>= 1;
            if (!e)
                break;
            for (int i = 0; i < count; i++)
                square[i] *= square[i];
        }
    };
    byformula<true>(
        a, failed, n, fill, [](float) { return false; },
        [limit](float v) { return std::fabs(v) + smallness < limit; },
        [exponent](float v, unsigned char& f) {
            return powerrule(v, static_cast<float>(exponent), f);
        });
}
