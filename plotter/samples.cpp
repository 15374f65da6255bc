#include "samples.h"

namespace {

class Walk final : public Samples {
public:
    explicit Walk(MainFragment& m1) : m1(m1) {}
    float value(float x) override {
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
