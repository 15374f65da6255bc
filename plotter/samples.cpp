/*
 * Turns plot positions into formula arguments, and gives samples by walking the tree afresh for
 * each x.
 */
#include "samples.h"

#include <cfloat>
#include <cmath>

bool argument(const Path& path, float at, float& x) {
    long double v = static_cast<long double>(at) * path.scale + path.offset;
    // Negated so that a NaN, which fails every comparison, is refused along with overflow; x then
    // stays unset.
    if (!(std::fabs(v) <= FLT_MAX))
        return false;
    x = static_cast<float>(v);
    return true;
}

namespace {

class Walk final : public Samples {
public:
    explicit Walk(MainFragment& m1) : m1(m1) {}
    float value(float x) override {
        // Must come first: the walk takes its x from what this stores.
        setxxx(x);
        return m1.returnvalue();
    }

private:
    MainFragment& m1;
};

} // namespace

std::unique_ptr<Samples> walksamples(MainFragment& m1, const Path&) {
    return std::make_unique<Walk>(m1);
}
