// Costs of the PC stand-in's operations that the programs call most: the plotter's lines
// (a failing formula draws 64000 six-pixel ticks), the game's image puts and its idle pass.
#include <bios.h>
#include <conio.h>
#include <dos.h>
#include <graphics.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/manual/manual_host.h"
#include "pc/machine.h"

namespace {

void start() {
    host::ManualHost::install(host::ManualHost::WhenIdle::Close);
    pc::power_on();
    int driver = EGA, mode = EGAHI;
    initgraph(&driver, &mode, "");
}

void BM_LineAcrossTheScreen(benchmark::State& state) {
    start();
    for (auto _ : state)
        line(0, 0, 639, 349);
}
BENCHMARK(BM_LineAcrossTheScreen);

void BM_LineFromFarOffTheScreen(benchmark::State& state) {
    start();
    for (auto _ : state)
        line(-7000, 7349, 7639, -7000);
}
BENCHMARK(BM_LineFromFarOffTheScreen);

void BM_FailureTick(benchmark::State& state) {
    start();
    int i = 0;
    for (auto _ : state) {
        line(i, 0, i, 5);
        i = (i + 1) % 640;
    }
}
BENCHMARK(BM_FailureTick);

void BM_FloodFillTheScreen(benchmark::State& state) {
    start();
    int colour = 0;
    for (auto _ : state) {
        setfillstyle(SOLID_FILL, colour = (colour + 1) % 15);
        floodfill(320, 175, 15);
    }
}
BENCHMARK(BM_FloodFillTheScreen);

void BM_XorPut51x31(benchmark::State& state) {
    start();
    std::vector<std::uint8_t> image(imagesize(0, 0, 50, 30));
    getimage(0, 0, 50, 30, image.data());
    for (auto _ : state)
        putimage(300, 100, image.data(), XOR_PUT);
}
BENCHMARK(BM_XorPut51x31);

void BM_ConsoleRowOfText(benchmark::State& state) {
    start();
    for (auto _ : state)
        cprintf("%s\n", "Type a formula like sin(x)*cos(x). Press Enter to exit");
}
BENCHMARK(BM_ConsoleRowOfText);

// One pass of the game's loop without a key: look at the keyboard, then wait 5 ms (virtual).
void BM_IdlePass(benchmark::State& state) {
    start();
    std::uint16_t code;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bios_key_check(code));
        nosound();
        delay(5);
    }
}
BENCHMARK(BM_IdlePass);

} // namespace

BENCHMARK_MAIN();
