// Plotted points per second for each primitive, in copy and in XOR mode, drawn through
// SetPixel into a surface the size of shapeloom's window (700 x 480), every shape inside it.
// Lines should exceed 200 million points per second. Play: one morph of two 149-point
// polygons over 50 steps with the pause set to zero.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "draw/epolygon.h"
#include "draw/raster.h"
#include "win/dc.h"
#include "win/sleep.h"
#include "win/surface.h"

namespace {

constexpr int kWidth = 700, kHeight = 480;

// Runs `shape` repeatedly on a fresh window-sized target and reports the points it plotted.
void measure(benchmark::State& state, const std::function<void()>& shape) {
    win::Surface surface(kWidth, kHeight);
    win::Dc dc(surface, {0, 0, kWidth, kHeight});
    ps1.hdc = dc.handle();
    SetROP2(ps1.hdc, state.range(0) ? R2_XORPEN : R2_COPYPEN);
    col = 0x3366CC;
    const std::uint64_t before = surface.writes();
    for (auto _ : state)
        shape();
    const auto points = static_cast<double>(surface.writes() - before);
    state.counters["points/s"] = benchmark::Counter(points, benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) ? "xor" : "copy");
    ps1.hdc = nullptr;
}

// A fan of lines from the centre to every 4th pixel of a border 10 pixels in: all slopes.
void lines(benchmark::State& state) {
    measure(state, [] {
        for (int x = 10; x < kWidth - 10; x += 4) {
            drawline(kWidth / 2, kHeight / 2, x, 10);
            drawline(kWidth / 2, kHeight / 2, x, kHeight - 11);
        }
        for (int y = 10; y < kHeight - 10; y += 4) {
            drawline(kWidth / 2, kHeight / 2, 10, y);
            drawline(kWidth / 2, kHeight / 2, kWidth - 11, y);
        }
    });
}

void circles(benchmark::State& state) {
    measure(state, [] {
        for (int r = 0; r < 235; r += 5)
            drawcircle(kWidth / 2, kHeight / 2, r);
    });
}

void ellipses(benchmark::State& state) {
    measure(state, [] {
        for (int r = 0; r < 235; r += 5) {
            drawellipse(kWidth / 2, kHeight / 2, r * 34 / 23, r);
            drawellipse(kWidth / 2, kHeight / 2, r, r / 3);
        }
    });
}

void fillrects(benchmark::State& state) {
    measure(state, [] { FillRect(0, kWidth - 1, 0, kHeight - 1, 0x808080); });
}

// A 149-point star, the largest polygon the program lets the user enter.
void star(Epolygon& p, double cx, double cy, double r_out, double r_in, double turn) {
    p.n = 149;
    for (int i = 0; i < p.n; ++i) {
        const double r = i % 2 ? r_in : r_out;
        const double a = turn + 2 * std::numbers::pi * i / p.n;
        p.pnts[i] = {static_cast<std::int32_t>(cx + r * std::cos(a)),
                     static_cast<std::int32_t>(cy + r * std::sin(a))};
    }
}

void polygons(benchmark::State& state) {
    star(fpol, 350, 240, 230, 90, 0);
    measure(state, [] { drawpolygon(fpol); });
}

void play(benchmark::State& state) {
    star(fpol, 250, 240, 220, 60, 0);
    star(epol, 450, 240, 200, 120, 1);
    win::set_sleep_hook([](DWORD) {});
    measure(state, [] { Morph(fpol, epol, 0x0000FF, 0xFF0000, 50, 0); });
    win::set_sleep_hook({});
}

BENCHMARK(lines)->Arg(0)->Arg(1);
BENCHMARK(circles)->Arg(0)->Arg(1);
BENCHMARK(ellipses)->Arg(0)->Arg(1);
BENCHMARK(fillrects)->Arg(0)->Arg(1);
BENCHMARK(polygons)->Arg(0)->Arg(1);
BENCHMARK(play)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
