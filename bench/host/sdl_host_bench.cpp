// The SDL host on a display (scripts/bench starts Xvfb for it), with an EGA-sized screen in the
// default window (1280 x 960), CPU counted for the whole process (a GL driver's threads
// included, where one is used):
// - Wait: wait(now + 5 ms), as the game's idle pass does; `late_us` is how far past the real
//   time of its deadline the wait returned on average (the host's clock is the program's time,
//   which a wait leaves at its deadline however late it woke; real time is the wall clock's,
//   counted from when the host opened, where program time 0 stands).
// - Poll: one poll with nothing pending.
// - IdlePass: the PC stand-in's idle pass of the game: four polls and a 5 ms wait.
// - DamagedFrame: a damaged screen rendered, uploaded and presented, every 17 ms of program
//   time (a little over the display's 60 Hz refresh, so that each damage is due to be shown at
//   the wait right after it); `show_us` is the wall time of showing it.
// - DamagedRows: the same with 20 rows of the frame changed, as a moving sprite changes them.
// - Scale/W/H: the CPU scaler alone, the whole frame into a W x H picture (no display).
#include "host/presentation.h"
#include "host/sdl/sdl_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr host::ScreenSize kEga{640, 350, 480.0 / 350.0};
int g_rows_changed = 350;                       // how many rows of the frame each render changes
std::chrono::steady_clock::time_point g_opened; // when the host opened: program time 0
constexpr host::Micros kFramePeriod = 17'000;   // of the frame benchmarks

// Microseconds of wall time since `from`.
double since(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from)
        .count();
}

host::Host& the_host() {
    static std::unique_ptr<host::Host> h = [] {
        auto made = host::make_sdl_host("sdl_host_bench", kEga);
        if (!made)
            std::exit(1); // the host said what is missing
        g_opened = std::chrono::steady_clock::now();
        made->set_screen([](host::Frame& f) {
            static std::uint32_t colour = 0;
            colour ^= 0x00AA00;
            f.width = 640;
            f.height = 350;
            f.pixel_aspect = kEga.pixel_aspect;
            if (g_rows_changed >= 350 || f.pixels.size() != 640 * 350)
                f.pixels.assign(640 * 350, colour);
            else
                std::fill_n(f.pixels.begin() + 100 * 640, g_rows_changed * 640, colour);
        });
        made->wait(made->now() + 200'000); // shown, settled
        return made;
    }();
    return *h;
}

void Wait(benchmark::State& state) {
    host::Host& h = the_host();
    double late = 0;
    for (auto _ : state) {
        while (h.poll()) {
        } // the window system's own events
        host::Micros deadline = h.now() + 5'000;
        h.wait(deadline);
        late += since(g_opened) - double(deadline);
    }
    state.counters["late_us"] = late / double(state.iterations());
}
BENCHMARK(Wait)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(5);

void Poll(benchmark::State& state) {
    host::Host& h = the_host();
    for (auto _ : state)
        benchmark::DoNotOptimize(h.poll());
}
BENCHMARK(Poll)->MeasureProcessCPUTime()->UseRealTime();

void IdlePass(benchmark::State& state) {
    host::Host& h = the_host();
    for (auto _ : state) {
        while (h.poll()) {
        }
        for (int i = 0; i < 2; ++i)
            benchmark::DoNotOptimize(h.poll());
        host::Micros deadline = h.now() + 5'000;
        while (h.now() < deadline)
            h.wait(deadline);
        benchmark::DoNotOptimize(h.poll());
    }
}
BENCHMARK(IdlePass)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(5);

void DamagedFrame(benchmark::State& state) {
    host::Host& h = the_host();
    double showing = 0;
    for (auto _ : state) {
        while (h.poll()) {
        }
        h.damage();
        host::Micros start = h.now();
        auto shown_from = std::chrono::steady_clock::now();
        h.wait(start); // shows the damage, as a refresh has passed
        showing += since(shown_from);
        h.wait(start + kFramePeriod);
    }
    state.counters["show_us"] = showing / double(state.iterations());
}
BENCHMARK(DamagedFrame)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(5);

void DamagedRows(benchmark::State& state) {
    host::Host& h = the_host();
    g_rows_changed = 20;
    for (auto _ : state) {
        while (h.poll()) {
        }
        h.damage();
        host::Micros start = h.now();
        h.wait(start);
        h.wait(start + kFramePeriod);
    }
    g_rows_changed = 350;
}
BENCHMARK(DamagedRows)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(5);

void Scale(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    std::vector<std::uint32_t> frame(640 * 350), out(std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = std::uint32_t(i * 2654435761u) >> 8;
    host::FrameScaler scaler(640, 350, w, h);
    for (auto _ : state) {
        scaler.take_rows(frame.data(), 0, 350);
        scaler.write(0, h, 0, w, out.data(), w);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Scale)
    ->Args({1280, 960})
    ->Args({1400, 1050})
    ->Args({1280, 700})
    ->Args({640, 480})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
