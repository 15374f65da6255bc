// The SDL host on a display (scripts/bench starts Xvfb for it), with an EGA-sized screen in the
// default window, CPU counted for the whole process (the GL driver's threads included):
// - Wait: wait(now + 5 ms), as the game's idle pass does; `late_us` is how far past its
//   deadline the wait returned on average.
// - Poll: one poll with nothing pending.
// - IdlePass: the PC stand-in's idle pass of the game: four polls and a 5 ms wait.
// - DamagedFrame: a damaged screen rendered, uploaded and presented, once per display refresh;
//   `show_us` is the wall time of showing it.
#include "host/sdl_host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr host::ScreenSize kEga{640, 350, 480.0 / 350.0};

host::Host& the_host() {
    static std::unique_ptr<host::Host> h = [] {
        auto made = host::make_sdl_host("sdl_host_bench", kEga);
        if (!made)
            std::exit(1); // the host said what is missing
        made->set_screen([](host::Frame& f) {
            static std::uint32_t colour = 0;
            colour ^= 0x00AA00;
            f.width = 640;
            f.height = 350;
            f.pixel_aspect = kEga.pixel_aspect;
            f.pixels.assign(640 * 350, colour);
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
        late += double(h.now() - deadline);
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
        h.wait(start); // shows the damage, as a refresh has passed
        showing += double(h.now() - start);
        h.wait(start + 16'667);
    }
    state.counters["show_us"] = showing / double(state.iterations());
}
BENCHMARK(DamagedFrame)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(5);

} // namespace

BENCHMARK_MAIN();
