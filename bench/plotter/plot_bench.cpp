// Plot latency: both plots of a formula, the graph and the polar curve, drawn into the
// stand-in's EGA page in process (the script host shows nothing, so only the plotting and the
// drawing are timed). Typical formulas should take under 1 ms, one failing everywhere
// (a yellow mark at every fine step) under 3 ms.
#include "plotter/plot.h"

#include "host/host.h"

#include <benchmark/benchmark.h>
#include <graphics.h>

namespace {

void plots(benchmark::State& state, const char* formula) {
    static bool ready = [] {
        host::install(host::make_script_host("", "plot_bench"));
        int driver = EGA, mode = EGAHI;
        initgraph(&driver, &mode, "");
        return true;
    }();
    (void)ready;
    for (auto _ : state) {
        _col = _col + 1;
        setcolor(_col);
        draw_function(formula, -6.283185308f, 6.283185308f, -3, 0);
        setpp(formula, 40, 6.5f);
    }
}

BENCHMARK_CAPTURE(plots, sin_cos, "sin(x)*cos(x)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plots, cube, "x^3")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plots, quotient, "(x+1)/(x-1)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plots, root_exp, "sqr(abs(x))*exp(0-x/4)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plots, sin_sin_sin, "sin(sin(sin(x)))")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plots, polynomial, "2*x+3*x^2-4*x^3+x^4/5")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plots, log, "log(x)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plots, failing_everywhere, "log(0)")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
