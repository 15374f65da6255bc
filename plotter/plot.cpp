// The graph and the polar curve of a formula, point by point, in runs.
//
// The points are drawn one by one in the order of the samples, but the formula is worked out
// for many samples at once (a Program compiled from the tree once per plot): where the next samples
// will lie is known ahead as long as each sample turns out as the one before it (drawn, or not), so
// the samples are taken in batches along that path and a batch is given up where a sample turns out
// otherwise. The Cartesian graph works out all its 640 column samples first, and the fine steps in
// runs.
#include "plot.h"

#include "evaluate.h"
#include "fragment.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <graphics.h>
#include <string>
#include <vector>

int _col = 0;

// The pole of the polar curve.
const int X_ORIG = 320;
const int Y_ORIG = 175;

// Within one step the sums, products and quotients are worked out in the coprocessor's
// extended precision; what a step stores is a 32-bit float.
typedef long double real;

// Stores the result of a step. A value too large for a float cannot lie on the band, so the
// caller takes the point as off the band.
static bool store(real v, float& f) {
    if (!(std::fabs(v) <= FLT_MAX))
        return false;
    f = static_cast<float>(v);
    return true;
}

// Lines are clipped correctly only up to 7000 pixels off the screen, so points farther out than
// the band of 6500 are skipped.
static bool onband(float v) {
    return -6500 < v && v < 6500;
}

// The next sample: the step constants are doubles, added in extended precision.
static float advance(float v, double step) {
    return static_cast<float>(static_cast<real>(v) + step);
}

// Screen row of a height above the bottom edge.
static int row(float j) {
    return static_cast<int>(350 - static_cast<real>(j));
}

// Samples of the formula taken together: their positions, the formula's argument at each,
// and the result.
struct Samples {
    std::vector<float> at;             // i (columns) or tet
    std::vector<float> x;              // the argument
    std::vector<unsigned char> usable; // whether the argument could be held in a float
    std::vector<float> value;          // the formula's value ...
    std::vector<unsigned char> failed; // ... or that it has none
};

// The formula at every position of s, with the arguments already in s.x and s.usable.
static void take(Program& formula, Samples& s) {
    int n = static_cast<int>(s.at.size());
    s.value.resize(n);
    s.failed.resize(n);
    formula.evaluate(s.x.data(), n, s.value.data(), s.failed.data());
}

// Cartesian samples at the columns i of s.at: x = i * xstep + x1.
static void takecolumns(Program& formula, Samples& s, float xstep, float x1) {
    size_t n = s.at.size();
    s.x.assign(n, 0);
    s.usable.assign(n, 0);
    for (size_t k = 0; k < n; k++)
        s.usable[k] = store(static_cast<real>(s.at[k]) * xstep + x1, s.x[k]);
    take(formula, s);
}

// Fine steps ahead while a stretch fails or is off the band: more each time it goes on.
static int nextrun(int last) {
    return std::min(std::max(2 * last, 64), 4096);
}

void draw_function(const char* s, float x1, float x2, float y1, float y2) {
    float y, i, j, xstep, ystep;
    float li = 0, lj = 0;
    int reset;

    if (y2 == 0 && !store((static_cast<real>(x2) - x1) * 350 / 640 + y1, y2))
        return;
    if (!store((static_cast<real>(x2) - x1) / 640, xstep))
        return;
    if (y2 == y1 || !store(350 / (static_cast<real>(y2) - y1), ystep))
        return; // no range of y, nothing to draw

    std::string text(s); // building the tree cuts the text
    reset = 1;
    calculus_err = 0;
    MainFragment m1(text.data());
    if (calculus_err)
        return;
    Program formula(m1);

    // The column samples, where the samples lie while the curve is drawn: 0, then after a
    // point drawn in column k - 1, column k plus 0.01.
    Samples columns, fine;
    for (int k = 0; k < 640; k++)
        columns.at.push_back(k == 0 ? 0 : advance(static_cast<float>(k), 0.01));
    takecolumns(formula, columns, xstep, x1);

    Samples* run = &columns; // the current sample is (*run)[at]
    size_t at = 0;
    int ahead = 0;   // fine steps taken at once in the last run
    int ticked = -1; // the column of the failure mark drawn last, while nothing else followed
    i = 0;
    while (i < 640) {
        bool drawn = false;
        if (!run->usable[at]) {
            // an argument beyond a float: no sample
        } else if (run->failed[at]) {
            if (ticked != static_cast<int>(i)) { // the same tick again changes nothing
                setcolor(14);
                line(static_cast<int>(i), 0, static_cast<int>(i), 5);
                setcolor(_col);
                ticked = static_cast<int>(i);
            }
            reset = 1;
        } else if (y = run->value[at]; store((static_cast<real>(y) - y1) * ystep, j) && onband(j)) {
            if (reset) {
                putpixel(static_cast<int>(i), row(j), 12);
                reset = 0;
            } else {
                line(static_cast<int>(i), row(j), static_cast<int>(li), row(lj));
            }
            ticked = -1;
            drawn = true;
        }

        if (drawn) {
            // on to the next column: the next joining line stands in it, from the next point
            // to this one's height
            i = std::floor(i) + 1;
            li = i;
            lj = j;
            int k = static_cast<int>(i);
            if (k >= 640)
                break;
            run = &columns;
            at = k;
            i = columns.at[k];
            ahead = 0;
            continue;
        }
        i = advance(i, 0.01);
        if (run == &fine && at + 1 < fine.at.size()) {
            at++; // the fine step taken ahead
            continue;
        }
        ahead = nextrun(ahead);
        fine.at.clear();
        for (float next = i; next < 640 && static_cast<int>(fine.at.size()) < ahead;
             next = advance(next, 0.01))
            fine.at.push_back(next);
        if (fine.at.empty())
            break;
        takecolumns(formula, fine, xstep, x1);
        run = &fine;
        at = 0;
    }
}

// Polar samples along the path from tet, each the step after a drawn point (0.01 and 0.001)
// or the fine step (0.001) from the one before, up to n of them below MaxTet.
static void takeangles(Program& formula, Samples& s, float tet, bool drawnstep, int n,
                       float MaxTet) {
    s.at.clear();
    for (; tet < MaxTet && static_cast<int>(s.at.size()) < n;
         tet = advance(drawnstep ? advance(tet, 0.01) : tet, 0.001))
        s.at.push_back(tet);
    s.x = s.at;
    take(formula, s);
}

void setpp(const char* s, float quotient, float MaxTet) {
    float tet, r, i, j;
    float li = 0, lj = 0;
    int reset;

    std::string text(s); // building the tree cuts the text
    reset = 1;
    calculus_err = 0;
    MainFragment m1(text.data());
    if (calculus_err)
        return;
    Program formula(m1);

    // The whole curve at once if every point is drawn; after that as far as the points turn
    // out as the one before.
    Samples path;
    bool pathdrawn = true; // the path assumes each point drawn (or each not drawn)
    int ahead = 1024;
    takeangles(formula, path, 0, pathdrawn, ahead, MaxTet);
    size_t at = 0;
    bool rayed = false; // a failure mark was drawn last, to rayi, rayj
    int rayi = 0, rayj = 0;

    tet = 0;
    while (tet < MaxTet) {
        bool drawn = false;
        r = path.value[at];
        i = static_cast<float>(std::cos(static_cast<double>(tet)) * static_cast<real>(quotient));
        j = static_cast<float>(std::sin(static_cast<double>(tet)) * static_cast<real>(quotient));
        if (path.failed[at]) {
            // a ray from the pole, half a unit of r long; the same ray again changes nothing
            int endi = static_cast<int>(static_cast<real>(i) / 2 + X_ORIG);
            int endj = static_cast<int>(static_cast<real>(j) / 2 + Y_ORIG);
            if (!rayed || endi != rayi || endj != rayj) {
                setcolor(14);
                line(X_ORIG, Y_ORIG, endi, endj);
                setcolor(_col);
                rayed = true;
                rayi = endi;
                rayj = endj;
            }
            reset = 1;
        } else if (store(static_cast<real>(i) * r + X_ORIG, i) &&
                   store(static_cast<real>(j) * r + Y_ORIG, j) && onband(i) && onband(j)) {
            if (reset) {
                putpixel(static_cast<int>(i), row(j), 12);
                reset = 0;
            } else {
                line(static_cast<int>(i), row(j), static_cast<int>(li), row(lj));
            }
            rayed = false;
            drawn = true;
            tet = advance(tet, 0.01);
            li = i;
            lj = j;
        }
        tet = advance(tet, 0.001);
        if (drawn == pathdrawn && at + 1 < path.at.size()) {
            at++; // the sample taken ahead
            continue;
        }
        ahead = drawn == pathdrawn ? nextrun(ahead) : 64;
        pathdrawn = drawn;
        if (!(tet < MaxTet))
            break;
        takeangles(formula, path, tet, pathdrawn, ahead, MaxTet);
        at = 0;
    }
}
