// Both presentations of the SDL host on a private Xvfb: where SDL's GL renderer draws (as on a
// machine with a GPU) and where the host scales on the CPU into the window's surface, the
// window shows the same pixels, but for a rare one where the renderer's filter rounds the
// other way.
#include "host/sdl/sdl_host.h"

#include "private_xvfb.h"
#include "tests/host/scoped_env.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

// After gtest: Xlib defines None and Bool as macros.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host {
namespace {

constexpr ScreenSize kEga{640, 350, 480.0 / 350.0};

struct Shown {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// What the host's window shows, read by another client as a screenshot tool would; nothing
// when the window cannot be read (Xlib's own handler would end the process).
Shown window_pixels(const std::string& display) {
    Shown shown;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SDL_GetWindowFromID(1), &info) || info.subsystem != SDL_SYSWM_X11)
        return shown;
    Display* other = XOpenDisplay(display.c_str());
    if (!other)
        return shown;
    auto previous = XSetErrorHandler(&ignore_x_error);
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    XGetGeometry(other, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth);
    if (XImage* image = XGetImage(other, info.info.x11.window, 0, 0, w, h, AllPlanes, ZPixmap)) {
        shown.width = int(w);
        shown.height = int(h);
        for (int row = 0; row < shown.height; ++row)
            for (int col = 0; col < shown.width; ++col)
                shown.pixels.push_back(std::uint32_t(XGetPixel(image, col, row)) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XSync(other, False);
    XSetErrorHandler(previous);
    XCloseDisplay(other);
    return shown;
}

// Lets the host take in what the server sends and show what it is given.
void settle(Host& h) {
    for (int i = 0; i < 5; ++i) // a resize comes back from the server, then is shown
        while (h.wait(h.now() + 50'000))
            while (h.poll()) {
            }
}

// The host with `driver` as SDL_RENDER_DRIVER, showing a frame of runs and single pixels, in a
// window of each size; what the window showed at each.
std::vector<Shown> show(const std::string& display, const char* driver,
                        const std::vector<std::pair<int, int>>& sizes) {
    test::ScopedEnv env({{"DISPLAY", display.c_str()},
                         {"WAYLAND_DISPLAY", nullptr},
                         {"SDL_VIDEODRIVER", nullptr},
                         {"SDL_RENDER_DRIVER", driver},
                         {"SDL_AUDIODRIVER", "dummy"}});
    std::vector<Shown> seen;
    auto h = make_sdl_host("test", kEga);
    if (!h)
        return seen;
    h->set_screen([](Frame& f) {
        f.width = 640;
        f.height = 350;
        f.pixel_aspect = kEga.pixel_aspect;
        f.pixels.resize(640 * 350);
        std::uint32_t seed = 17;
        for (std::size_t i = 0; i < f.pixels.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            f.pixels[i] = i % 5 == 0 ? seed >> 8 : f.pixels[i - 1];
        }
    });
    for (auto [w, hgt] : sizes) {
        SDL_SetWindowSize(SDL_GetWindowFromID(1), w, hgt);
        SDL_SetWindowPosition(SDL_GetWindowFromID(1), 0, 0); // all of it on the screen
        settle(*h);
        seen.push_back(window_pixels(display));
    }
    return seen;
}

TEST(SdlPresentX11, TheCpuScalerShowsWhatTheRendererShows) {
    test::PrivateXvfb xvfb("1600x1200x24");
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb is not installed";
    const std::vector<std::pair<int, int>> sizes = {{1280, 960},  {640, 480},  {1400, 700},
                                                    {1500, 1100}, {900, 1000}, {1000, 500}};
    std::vector<Shown> gpu = show(xvfb.display(), "opengl", sizes);
    std::vector<Shown> cpu = show(xvfb.display(), "software", sizes);
    ASSERT_EQ(gpu.size(), sizes.size());
    ASSERT_EQ(cpu.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        ASSERT_EQ(cpu[i].width, sizes[i].first);
        ASSERT_EQ(cpu[i].height, sizes[i].second);
        ASSERT_EQ(gpu[i].width, cpu[i].width);
        ASSERT_EQ(gpu[i].height, cpu[i].height);
        int worst = 0;
        double total = 0;
        for (std::size_t p = 0; p < cpu[i].pixels.size(); ++p)
            for (int shift : {0, 8, 16}) {
                int d = std::abs(int(cpu[i].pixels[p] >> shift & 0xFF) -
                                 int(gpu[i].pixels[p] >> shift & 0xFF));
                worst = std::max(worst, d);
                total += d;
            }
        // The same pixels, but where the renderer's filter rounds a weight the other way.
        EXPECT_LE(worst, 1) << sizes[i].first << "x" << sizes[i].second;
        EXPECT_LT(total / double(cpu[i].pixels.size() * 3), 0.001)
            << sizes[i].first << "x" << sizes[i].second;
    }
}

// A frame whose size and pixels disagree is not shown, by either presentation: the window
// keeps showing the last good one, at its shape.
TEST(SdlPresentX11, AFrameThatDoesNotHoldItsPixelsLeavesTheLastOneShown) {
    test::PrivateXvfb xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb is not installed";
    struct Size {
        int width, height;
    };
    for (const char* driver : {"opengl", "software"}) {
        test::ScopedEnv env({{"DISPLAY", xvfb.display().c_str()},
                             {"WAYLAND_DISPLAY", nullptr},
                             {"SDL_VIDEODRIVER", nullptr},
                             {"SDL_RENDER_DRIVER", driver},
                             {"SDL_AUDIODRIVER", "dummy"}});
        auto h = make_sdl_host("test", kEga);
        ASSERT_NE(h, nullptr) << driver;
        std::optional<Size> bad;
        h->set_screen([&](Frame& f) {
            f.width = bad ? bad->width : 640;
            f.height = bad ? bad->height : 350;
            f.pixel_aspect = kEga.pixel_aspect;
            f.pixels.assign(640 * 350, bad ? 0xFFFF55 : 0x0000AA);
            if (!bad)
                f.pixels[0] = 0xFF5555;
        });
        settle(*h);
        Shown good = window_pixels(xvfb.display());
        ASSERT_FALSE(good.pixels.empty()) << driver;
        for (Size size : {Size{0, 350}, Size{320, 175}, Size{640, 0}}) {
            bad = size;
            h->damage();
            settle(*h);
            Shown now = window_pixels(xvfb.display());
            EXPECT_TRUE(now.pixels == good.pixels)
                << driver << ", a frame of " << size.width << "x" << size.height;
        }
    }
}

} // namespace
} // namespace host
