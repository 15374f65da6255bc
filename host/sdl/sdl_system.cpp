#include "host/sdl/sdl_system.h"

#include "host/quoting.h"

#include "host/sdl/x11_connection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: SDL keeps what D-Bus gave it when it opened a real display, to the end of the
// process; that is not ours to free, and without this every run in a window would end in a leak
// report and status 1.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libSDL2-2.0.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace host {

bool SdlSubsystems::init(Uint32 flags) {
    if (SDL_InitSubSystem(flags) != 0)
        return false;
    flags_ |= flags;
    return true;
}

void SdlSubsystems::quit(Uint32 flags) {
    SDL_QuitSubSystem(flags & flags_);
    flags_ &= ~flags;
}

void SdlSubsystems::abandon_video() {
    flags_ &= ~Uint32(SDL_INIT_VIDEO);
    abandoned_ = true;
}

SdlSubsystems::~SdlSubsystems() {
    if (flags_)
        SDL_QuitSubSystem(flags_);
    if (!abandoned_)
        SDL_Quit();
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string video_drivers() {
    std::string list;
    if (!env("DISPLAY").empty())
        list = "x11";
    if (!env("WAYLAND_DISPLAY").empty())
        list += list.empty() ? "wayland" : ",wayland";
    return list;
}

void say_no_window(const char* why) {
    std::string display = env("DISPLAY"), wayland = env("WAYLAND_DISPLAY");
    if (display.empty() && wayland.empty() && env("SDL_VIDEODRIVER").empty()) {
        std::fprintf(
            stderr,
            "%s: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)\n",
            program_name().c_str());
        return;
    }
    std::string where = !display.empty()   ? " on DISPLAY=" + shown(display)
                        : !wayland.empty() ? " on WAYLAND_DISPLAY=" + shown(wayland)
                                           : "";
    std::fprintf(stderr, "%s: cannot open a window%s: %s\n", program_name().c_str(), where.c_str(),
                 why);
}

void say_no_video(const char* why) {
    if (!env("SDL_VIDEODRIVER").empty())
        return say_no_window(why);
    // SDL says only that its drivers are not available; the displays they were given are named.
    std::string display = env("DISPLAY"), wayland = env("WAYLAND_DISPLAY"), failure;
    if (!display.empty()) {
        failure = x11_display_failure();
        if (failure.empty())
            return say_no_window(why); // the display answers: SDL failed otherwise
    }
    if (!wayland.empty())
        failure += (failure.empty() ? "" : "; ") +
                   ("cannot connect to the Wayland display " + shown(wayland));
    std::fprintf(stderr, "%s: cannot open a window: %s\n", program_name().c_str(), failure.c_str());
}

} // namespace host
