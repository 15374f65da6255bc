// The SDL host on a private Xvfb (skipped where Xvfb is not installed): waiting on the X
// connection, the X server going away under a running program, and another client destroying
// or resizing the window.
#include "host/sdl/sdl_host.h"

#include "tests/host/describe.h"
#include "private_xvfb.h"
#include "tests/host/scoped_env.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// After gtest: Xlib defines None and Bool as macros.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

extern char** environ;

// The GL driver compiles its shaders at run time and registers their unwind tables; with ASan
// unwinding the slow way at every allocation (as host_tests has it, for its leak suppressions),
// libgcc's unwinder then deadlocks on its own lock. So this binary unwinds the fast way, and
// leaves leaks unchecked: a host whose display is lost leaves SDL's video as it is, on purpose.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace host {
namespace {

using test::drain;
using test::PrivateXvfb;

constexpr ScreenSize kEga{640, 350, 480.0 / 350.0};

class X11HostTest : public testing::Test {
protected:
    void SetUp() override {
        if (!xvfb_.running())
            GTEST_SKIP() << "Xvfb is not installed";
    }
    std::unique_ptr<Host> open_host() {
        test::ScopedEnv env({{"DISPLAY", xvfb_.display().c_str()},
                             {"WAYLAND_DISPLAY", nullptr},
                             {"SDL_VIDEODRIVER", nullptr},
                             {"SDL_AUDIODRIVER", "dummy"}});
        return make_sdl_host("test", kEga);
    }
    PrivateXvfb xvfb_;
};

TEST_F(X11HostTest, AWaitWithoutAnEventEndsAtItsDeadlineNotBefore) {
    auto h = open_host();
    ASSERT_NE(h, nullptr);
    for (Micros step : {0, 1, 250, 999, 1'001, 1'700, 4'990, 5'000}) {
        Micros deadline = h->now() + step;
        while (h->wait(deadline))
            drain(*h);
        EXPECT_GE(h->now(), deadline) << step;
    }
}

// The server's answer to the warp has been read along with the warp's reply, so it lies in
// Xlib's queue, not on the connection: the wait must still see it.
TEST_F(X11HostTest, AnEventFromTheServerEndsAWait) {
    auto h = open_host(); // 640 x 480 on this screen
    ASSERT_NE(h, nullptr);
    while (h->wait(h->now() + 100'000))
        drain(*h); // the window's own events, until it is quiet
    SDL_WarpMouseInWindow(SDL_GetWindowFromID(1), 320, 240);
    std::string events;
    for (int i = 0; i < 100 && events.find("M:") == std::string::npos; ++i)
        if (h->wait(h->now() + 100'000))
            events += drain(*h) + " ";
    EXPECT_NE(events.find("M:320,175"), std::string::npos) << events;
}

void show_blue(Host& h) {
    h.set_screen([](Frame& f) {
        f.width = 640;
        f.height = 350;
        f.pixel_aspect = kEga.pixel_aspect;
        f.pixels.assign(640 * 350, 0x0000AA);
    });
}

// The host opened on `xvfb` as a program opens it, in a death test's own process: the
// environment is set for good.
Host* open_in_child(PrivateXvfb& xvfb) {
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("RETRO_PLAYBACK");
    return open("test", kEga);
}

// Damages and waits until Close comes (the first frame may go out before a loss is seen); false
// when it does not come within about two seconds.
bool closes(Host& h) {
    for (int i = 0; i < 100; ++i) {
        h.damage();
        if (h.wait(h.now() + 20'000) && drain(h).find("Close") != std::string::npos)
            return true;
    }
    return false;
}

// What a program on the PC stand-in does: wait until Close, then end with exit(0), which
// destroys the host on the way out. The loss leaves SDL's video as it is, so this runs in a
// process of its own.
[[noreturn]] void run_until_the_display_goes(PrivateXvfb& xvfb) {
    alarm(20); // a host that hangs or spins on the lost display ends here
    Host* h = open_in_child(xvfb);
    if (!h)
        std::exit(10);
    show_blue(*h);
    h->wait(h->now() + 50'000); // shown
    xvfb.stop();
    if (!closes(*h))
        std::exit(11);
    // Nothing more reaches the display, and waits still sleep to their deadlines.
    Cursor arrow;
    h->set_cursor(&arrow);
    h->set_title("after");
    h->damage();
    Micros deadline = h->now() + 20'000;
    if (h->wait(deadline) || h->now() < deadline || h->poll())
        std::exit(12);
    std::exit(0);
}

TEST_F(X11HostTest, LosingTheDisplayClosesAndTheProgramEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_until_the_display_goes(xvfb_), testing::ExitedWithCode(0),
                "lost the connection to the display :[0-9]+; closing");
}

// Another client's view of the host's window, as a window manager or xdotool has it.
class OtherClient {
public:
    explicit OtherClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(SDL_GetWindowFromID(1), &info) && info.subsystem == SDL_SYSWM_X11)
            window_ = info.info.x11.window;
    }
    ~OtherClient() {
        if (display_)
            XCloseDisplay(display_);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool ready() const { return display_ && window_; }
    void resize(unsigned w, unsigned h) {
        XResizeWindow(display_, window_, w, h);
        XSync(display_, False);
    }
    void destroy() {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    // Opens a window of its own and gives it the pointer and the keyboard, as a user who clicked
    // another program's window does (there is no window manager to do it).
    void focus_own_window() {
        Window own =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 440, 280, 200, 200, 0, 0, 0);
        XMapRaised(display_, own);
        XSync(display_, False);
        XWarpPointer(display_, 0, own, 0, 0, 0, 0, 100, 100);
        XSetInputFocus(display_, own, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    std::pair<unsigned, unsigned> size() const {
        Window root;
        int x, y;
        unsigned w = 0, h = 0, border, depth;
        XGetGeometry(display_, window_, &root, &x, &y, &w, &h, &border, &depth);
        return {w, h};
    }

private:
    Display* display_;
    Window window_ = 0;
};

// Without a window manager nothing holds the window to its largest size: the host takes back a
// size past the display (at 32767 x 32767 the X library's assertion ended the process).
TEST_F(X11HostTest, AWindowSizedPastTheDisplayIsTakenBack) {
    auto h = open_host();
    ASSERT_NE(h, nullptr);
    show_blue(*h);
    OtherClient other(xvfb_.display());
    ASSERT_TRUE(other.ready());
    for (unsigned side : {8192u, 32767u}) {
        other.resize(side, side);
        for (int i = 0; i < 20; ++i) {
            h->damage();
            while (h->wait(h->now() + 10'000))
                drain(*h);
        }
        auto [w, hgt] = other.size();
        EXPECT_LE(w, 640u) << side;
        EXPECT_LE(hgt, 480u) << side;
    }
    other.resize(600, 400); // a size that fits stays
    for (int i = 0; i < 10; ++i)
        while (h->wait(h->now() + 10'000))
            drain(*h);
    EXPECT_EQ(other.size(), std::make_pair(600u, 400u));
}

// xdotool windowclose: Xlib's default handler printed its report of the failed request and
// ended the process with status 1. Now the program ends as on a close.
// Ends the process with its own server, which would hold the test's status pipe open.
[[noreturn]] void end_with(PrivateXvfb& xvfb, int status) {
    xvfb.stop();
    std::exit(status);
}

// The host opened in the child with a screen shown; the child ends with status 10 without one.
Host* shown_in_child(PrivateXvfb& xvfb) {
    alarm(20);
    Host* h = open_in_child(xvfb);
    if (!h)
        end_with(xvfb, 10);
    show_blue(*h);
    return h;
}

[[noreturn]] void run_until_the_window_goes(PrivateXvfb& xvfb) {
    Host* h = shown_in_child(xvfb);
    h->wait(h->now() + 50'000);
    OtherClient other(xvfb.display());
    if (!other.ready())
        end_with(xvfb, 11);
    other.destroy();
    if (!closes(*h))
        end_with(xvfb, 12);
    h->set_title("after");
    h->damage();
    Micros deadline = h->now() + 20'000;
    if (h->wait(deadline) || h->now() < deadline)
        end_with(xvfb, 13);
    end_with(xvfb, 0);
}

// The program waits for input, drawing nothing, while another window has the keyboard: no
// request of its own fails, and the server's word that the window is gone must end the wait,
// within a second, as the close does.
[[noreturn]] void wait_while_the_window_goes(PrivateXvfb& xvfb) {
    Host* h = shown_in_child(xvfb);
    while (h->wait(h->now() + 100'000))
        drain(*h); // shown, and quiet
    OtherClient other(xvfb.display());
    if (!other.ready())
        end_with(xvfb, 11);
    other.focus_own_window();
    while (h->wait(h->now() + 100'000))
        drain(*h); // the focus moved away
    other.destroy();
    std::string events;
    for (Micros end = h->now() + 1'000'000; h->now() < end;)
        if (h->wait(end))
            events += drain(*h);
    if (events.find("Close") == std::string::npos)
        end_with(xvfb, 12);
    end_with(xvfb, 0);
}

TEST_F(X11HostTest, AWindowDestroyedWhileTheProgramWaitsIsNoticedAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(wait_while_the_window_goes(xvfb_), testing::ExitedWithCode(0),
                "^[^\n]*: the window was closed by another program; closing\n$");
}

TEST_F(X11HostTest, AWindowDestroyedByAnotherClientClosesAndTheProgramEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_until_the_window_goes(xvfb_), testing::ExitedWithCode(0),
                "^[^\n]*: the window was closed by another program; closing\n$");
}

} // namespace
} // namespace host
