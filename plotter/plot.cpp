// The graph and the polar curve of a formula, point by point, in runs. Each loop asks its
// samples of a sample source (samples.h): by default the batches, which work the formula out
// for many samples ahead along the loop's path.
#include "plot.h"

#include "batches.h"
#include "fragment.h"

#include <cfloat>
#include <cmath>
#include <graphics.h>
#include <string>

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

// The steps of the loops below from one sample to the next, for a source that takes samples
// ahead: after a drawn point, and the fine step.
static float nextcolumn(float i) {
    return advance(std::floor(i) + 1, 0.01);
}
static float finecolumn(float i) {
    return advance(i, 0.01);
}
static float nextangle(float tet) {
    return advance(advance(tet, 0.01), 0.001);
}
static float fineangle(float tet) {
    return advance(tet, 0.001);
}

void draw_function(const char* s, float x1, float x2, float y1, float y2, Sampler sampler) {
    float x, y, i, j, xstep, ystep;
    float li = 0, lj = 0;
    int reset;
    int ticked = -1; // the column of the last tick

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
    Path path{0, 640, xstep, x1, {nextcolumn, finecolumn}}; // x = i * xstep + x1
    std::unique_ptr<Samples> formula = sampler(m1, path);

    for (i = 0; i < 640; i = advance(i, 0.01)) {
        if (!argument(path, i, x))
            continue; // an x beyond a float: no sample
        calculus_err = 0;
        y = formula->value(x);
        if (calculus_err) {
            // a yellow tick at the top of the column; once in a column while the stretch keeps
            // failing (reset stays 1 until a point is drawn), since the same tick again over
            // it would change nothing
            if (!reset || static_cast<int>(i) != ticked) {
                ticked = static_cast<int>(i);
                setcolor(14);
                line(ticked, 0, ticked, 5);
                setcolor(_col);
            }
            reset = 1;
        } else if (store((static_cast<real>(y) - y1) * ystep, j) && onband(j)) {
            if (reset) {
                putpixel(static_cast<int>(i), row(j), 12);
                reset = 0;
            } else {
                line(static_cast<int>(i), row(j), static_cast<int>(li), row(lj));
            }
            // on to the next column: the next joining line stands in it, from the next point
            // to this one's height
            i = std::floor(i) + 1;
            li = i;
            lj = j;
        }
    }
}

void setpp(const char* s, float quotient, float MaxTet, Sampler sampler) {
    float tet, r, i, j;
    float li = 0, lj = 0;
    int reset;

    std::string text(s); // building the tree cuts the text
    reset = 1;
    calculus_err = 0;
    MainFragment m1(text.data());
    if (calculus_err)
        return;
    Path path{0, MaxTet, 1, 0, {nextangle, fineangle}}; // x = tet
    std::unique_ptr<Samples> formula = sampler(m1, path);

    for (tet = 0; tet < MaxTet; tet = advance(tet, 0.001)) {
        calculus_err = 0;
        r = formula->value(tet);
        i = static_cast<float>(std::cos(static_cast<double>(tet)) * static_cast<real>(quotient));
        j = static_cast<float>(std::sin(static_cast<double>(tet)) * static_cast<real>(quotient));
        if (calculus_err) {
            // a ray from the pole, half a unit of r long
            setcolor(14);
            line(X_ORIG, Y_ORIG, static_cast<int>(static_cast<real>(i) / 2 + X_ORIG),
                 static_cast<int>(static_cast<real>(j) / 2 + Y_ORIG));
            setcolor(_col);
            reset = 1;
        } else if (store(static_cast<real>(i) * r + X_ORIG, i) &&
                   store(static_cast<real>(j) * r + Y_ORIG, j) && onband(i) && onband(j)) {
            if (reset) {
                putpixel(static_cast<int>(i), row(j), 12);
                reset = 0;
            } else {
                line(static_cast<int>(i), row(j), static_cast<int>(li), row(lj));
            }
            tet = advance(tet, 0.01);
            li = i;
            lj = j;
        }
    }
}
