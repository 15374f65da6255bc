// The game's pace on the host users run: starts skyrook as its main does, then runs the loop
// with no key for a while and reports the passes per second (the pace is 200) and the CPU the
// whole process used meanwhile. Run it under a display (sdl_pace.sh starts Xvfb for it).
//   skyrook_sdl_pace [seconds]     (default 20)
#include "game/globals.h"
#include "game/keyctrl.h"
#include "game/startup.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [seconds > 0]\n", argv[0]);
        return 2;
    }
    startup();

    using clock = std::chrono::steady_clock;
    const double cpu0 = cpu_seconds();
    const auto t0 = clock::now();
    long passes = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
        keyctrl_pass();
        passes++;
        elapsed = std::chrono::duration<double>(clock::now() - t0).count();
    }
    const double cpu = cpu_seconds() - cpu0;
    const double rate = passes / elapsed;
    std::printf("%ld passes in %.3f s: %.2f passes/s (pace 200, %+.2f%%), CPU %.3f s = %.2f%% "
                "of one core\n",
                passes, elapsed, rate, (rate / 200.0 - 1.0) * 100.0, cpu, cpu / elapsed * 100.0);
    return 0;
}
