#include "host/sdl/x11_connection.h"

#include "host/quoting.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

std::atomic<bool> g_lost{false};
decltype(&XSetErrorHandler) g_set_error_handler = nullptr;
XErrorHandler g_previous_error_handler = nullptr;
XID g_window = 0; // the watched window

// Once the connection is broken, the GL driver reports its requests as failed (a swap finds its
// drawable gone); once the window is gone, SDL's requests on it fail as well. Those reports are
// the loss again, not faults to end the process for.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

void lose(const char* what) {
    if (g_lost.exchange(true))
        return;
    g_set_error_handler(&ignore_error);
    std::fprintf(stderr, "%s: %s; closing\n", program_name().c_str(), what);
}

int on_io_error(Display*) {
    const char* display = std::getenv("DISPLAY");
    std::string what = "lost the connection to the display";
    if (display)
        what = what + " " + shown(display);
    lose(what.c_str());
    return 0;
}

// Xlib calls this after the handler above, to end the process; returning instead leaves the
// connection marked broken, and every later call on it returns at once.
void on_io_error_exit(Display*, void*) {}

// A request on the watched window that finds no window there: another client destroyed it.
// Any other error is a fault, handled as before the host watched (by Xlib's default: a report
// and exit status 1).
int on_error(Display* display, XErrorEvent* error) {
    if (g_lost.load())
        return 0;
    if (error->resourceid == g_window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        lose("the window was closed by another program");
        return 0;
    }
    return g_previous_error_handler ? g_previous_error_handler(display, error) : 0;
}

} // namespace

std::optional<X11Connection> X11Connection::of(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    // The Xlib SDL loaded: the host does not link it itself.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib)
        return std::nullopt;
    auto set_handler =
        reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    g_set_error_handler =
        reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    auto set_exit =
        reinterpret_cast<decltype(&XSetIOErrorExitHandler)>(dlsym(xlib, "XSetIOErrorExitHandler"));
    auto pending = reinterpret_cast<decltype(&XPending)>(dlsym(xlib, "XPending"));
    auto number = reinterpret_cast<decltype(&XConnectionNumber)>(dlsym(xlib, "XConnectionNumber"));
    dlclose(xlib); // SDL keeps it loaded
    if (!set_handler || !g_set_error_handler || !set_exit || !pending || !number)
        return std::nullopt; // before libX11 1.7
    Display* display = info.info.x11.display;
    g_window = info.info.x11.window;
    set_handler(&on_io_error);
    set_exit(display, &on_io_error_exit, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); // for the window's DestroyNotify
    XErrorHandler previous = g_set_error_handler(&on_error);
    if (previous != &on_error) // a second host in the same process keeps the first one's
        g_previous_error_handler = previous;
    return X11Connection(display, number(display), pending);
#else
    (void)window;
    return std::nullopt;
#endif
}

bool X11Connection::wait(Micros timeout) const {
    if (pending_(display_) > 0)
        return true; // flushes, and finds events Xlib has already read
    if (timeout <= 0)
        return false;
    pollfd p{fd_, POLLIN, 0};
    timespec t{time_t(timeout / 1'000'000), long(timeout % 1'000'000) * 1000};
    return ppoll(&p, 1, &t, nullptr) != 0; // readable, hung up or interrupted; 0 is the time
}

void X11Connection::take(const SDL_SysWMmsg& message) const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& e = message.msg.x11.event;
    if (e.type == DestroyNotify && e.xdestroywindow.window == g_window && !g_lost.load())
        lose("the window was closed by another program");
#else
    (void)message;
#endif
}

bool display_lost() {
    return g_lost.load();
}

std::string x11_display_failure() {
    const char* name = std::getenv("DISPLAY");
    std::string display = name ? name : "";
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!xlib)
        return "the X library libX11.so.6 cannot be loaded";
    auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(xlib, "XOpenDisplay"));
    auto close = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(xlib, "XCloseDisplay"));
    std::string failure;
    if (!open || !close) {
        failure = "the X library libX11.so.6 lacks XOpenDisplay";
    } else if (Display* d = open(nullptr)) {
        close(d);
    } else {
        failure = "cannot connect to the X display " + (display.empty() ? "''" : shown(display));
    }
    dlclose(xlib);
    return failure;
}

} // namespace host
