// A tiny off-screen drawing target for the drawing core's tests: a surface whose DC is put
// into ps1 for the canvas's lifetime, and the log of every SetPixel call the drawing code
// makes (the test executables link with SetPixel wrapped, see CMakeLists.txt). Every test of
// a program that links canvas.cpp starts from the drawing core's state at program start.
#pragma once

#include <windows.h>

#include <ostream>
#include <vector>

#include "win/dc.h"
#include "win/surface.h"

struct Plot {
    int x, y;
    COLORREF c;
    bool operator==(const Plot&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Plot& p);

struct Pt {
    int x, y;
    bool operator==(const Pt&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pt& p);

// Every SetPixel call since the log was last cleared, in order.
std::vector<Plot>& plot_log();
// The positions of the log.
std::vector<Pt> plotted();

class Canvas {
public:
    // A width x height surface of `background`, with ps1.hdc drawing into all of it in copy
    // mode; the log is cleared.
    Canvas(int width, int height, win::Pixel background = 0);
    ~Canvas(); // puts the previous ps1.hdc back
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC hdc() const { return dc.handle(); }
    std::vector<win::Pixel> pixels() const {
        return {surface.pixels().begin(), surface.pixels().end()};
    }

    win::Surface surface;
    win::Dc dc;

private:
    HDC previous_;
};
