// Loaded with LD_PRELOAD into a program on the SDL host: when the first frame is presented it
// writes "first frame at NS" (CLOCK_REALTIME in nanoseconds) to standard error, then passes
// the call on. The start-up measurement compares it with the time the program was started.
#include <cstdio>
#include <ctime>
#include <dlfcn.h>

namespace {

void stamp() {
    static bool done = false;
    if (done)
        return;
    done = true;
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::fprintf(stderr, "first frame at %lld\n",
                 static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
}

template <class F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    static auto call = next<void (*)(void*)>("SDL_RenderPresent");
    stamp();
    call(renderer);
}

extern "C" int SDL_UpdateWindowSurface(void* window) {
    static auto call = next<int (*)(void*)>("SDL_UpdateWindowSurface");
    stamp();
    return call(window);
}

extern "C" int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static auto call = next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    stamp();
    return call(window, rects, count);
}
