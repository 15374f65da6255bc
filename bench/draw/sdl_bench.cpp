// shapeloom's main window on the SDL host (run it with a display, e.g. under Xvfb):
// - RubberBandLatency: from a mouse move pushed into SDL's queue to the frame presented that
//   shows the moved rubber band of a circle 400 pixels across (radius 200), through the real
//   window procedure: the event read, two XOR circles drawn, the frame rendered and presented.
// - PlayMorph: the wall time of Play's morph (51 frames paced by Sleep) between two 4-point
//   polygons, each frame presented.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <random>
#include <thread>

#include "draw/raster.h"
#include "draw/shapeloom.h"
#include "host/host.h"

namespace {

using clock_type = std::chrono::steady_clock;

// When the host last presented a frame, and how many it has presented.
clock_type::time_point last_present;
int presents = 0;

} // namespace

// The host's presents pass through here (these definitions come before SDL's own) and on: the
// renderer's where the host draws with one, the window surface's where it scales on the CPU.
template <typename F> F next_definition(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

static void presented() {
    last_present = clock_type::now();
    ++presents;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real = next_definition<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    real(renderer);
    presented();
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    static const auto real = next_definition<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    const int result = real(window);
    presented();
    return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
    static const auto real =
        next_definition<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    const int result = real(window, rects, n);
    presented();
    return result;
}

namespace {

// The main window of the program's own class, as WinMain makes it, with ps1 taken.
bool open_main_window() {
    static bool ok = [] {
        const auto inst = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x400000));
        WNDCLASSA wc{};
        wc.lpfnWndProc = VezuMenuWndProc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursorA(inst, "hand");
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(8));
        wc.lpszMenuName = "#1";
        wc.lpszClassName = "VezuMenu:MAIN";
        RegisterClassA(&wc);
        hInst = inst;
        lpitFind = FindDlgProc;
        hwndGraphic = CreateWindowExA(0, "VezuMenu:MAIN", "Varnholt", WS_OVERLAPPEDWINDOW, 0, 0,
                                      700, 480, nullptr, nullptr, inst, nullptr);
        if (!hwndGraphic)
            return false;
        ShowWindow(hwndGraphic, SW_SHOWDEFAULT);
        fpol.n = epol.n = 0;
        dcol = 0x646464;
        BeginPaint(hwndGraphic, &ps1);
        return true;
    }();
    return ok;
}

void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void RubberBandLatency(benchmark::State& state) {
    if (!open_main_window()) {
        state.SkipWithError("no display: the SDL host could not open");
        return;
    }
    host::Host* h = host::current();
    // Circle mode, anchor at the client area's centre, rubber band on.
    which = CIRCLE;
    first = {346, 217};
    cursor = {546, 217};
    fs = 1;
    OpdateDraw(1);
    pump();
    std::mt19937 rng(1);
    double worst = 0;
    int i = 0;
    for (auto _ : state) {
        // Moves arrive at any moment of the display's refresh interval.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 17'000));
        // Frame coordinates: the client area lies 19 pixels below the menu bar's top. Each
        // move keeps the radius at 200 and turns the pointer around the anchor.
        const int x = 346 + ((i & 1) ? 0 : 200), y = 19 + 217 + ((i & 1) ? 200 : 0);
        ++i;
        const int before = presents;
        const auto t0 = clock_type::now();
        push_motion(x, y);
        // The program's loop: read the move, draw, and let the host present before it blocks.
        while (presents == before) {
            pump();
            h->wait(h->now() + 1000);
        }
        const double seconds = std::chrono::duration<double>(last_present - t0).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
    OpdateDraw(1);
    fs = 0;
    which = NONE;
}
BENCHMARK(RubberBandLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void PlayMorph(benchmark::State& state) {
    if (!open_main_window()) {
        state.SkipWithError("no display: the SDL host could not open");
        return;
    }
    const Epoint a[] = {{100, 100}, {300, 80}, {280, 300}, {90, 250}};
    const Epoint b[] = {{400, 150}, {650, 120}, {600, 400}, {380, 380}};
    for (int k = 0; k < 4; ++k) {
        fpol.pnts[k] = a[k];
        epol.pnts[k] = b[k];
    }
    fpol.n = epol.n = 4;
    fpol.col = 0x0000FF;
    epol.col = 0xFF0000;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        SendMessageA(hwndGraphic, WM_COMMAND, 9, 0);
        const auto t1 = clock_type::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(PlayMorph)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
