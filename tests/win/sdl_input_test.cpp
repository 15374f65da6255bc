// The window system over the SDL host (SDL's dummy video driver, no display): the pointer as
// SDL reports it, beyond the window too while a button is held, reaches only the window under
// it.
#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "sdl_events.h"
#include "win/desktop.h"
#include "windows.h"

namespace {

using host::test::push_mouse;

std::vector<std::pair<UINT, LPARAM>> mouse_log;

LRESULT CALLBACK logging_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= WM_MOUSEMOVE && m <= WM_RBUTTONUP)
        mouse_log.emplace_back(m, l);
    return DefWindowProcA(h, m, w, l);
}

void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
}

TEST(SdlInput, APointerBeyondTheWindowReachesNoWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The main window's client area (no menu bar), 1:1 in an SDL window of that size.
    host::install(host::make_sdl_host("test", {692, 434, 1.0}));
    ASSERT_NE(host::current(), nullptr);
    win::reset_desktop();
    WNDCLASSA wc{};
    wc.lpfnWndProc = logging_proc;
    wc.lpszClassName = "test:MAIN";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND main = CreateWindowExA(0, "test:MAIN", "test", WS_OVERLAPPEDWINDOW, 0, 0, 700, 480,
                                      nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    ShowWindow(main, SW_SHOW);
    pump();
    mouse_log.clear();

    push_mouse(SDL_MOUSEMOTION, 100, 100);
    push_mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_LEFT);
    pump();
    push_mouse(SDL_MOUSEMOTION, 3, 100);
    pump();
    push_mouse(SDL_MOUSEMOTION, -20, 100); // off the left edge: no longer x 65516
    pump();
    push_mouse(SDL_MOUSEMOTION, 100, 500); // below the window
    pump();
    push_mouse(SDL_MOUSEBUTTONUP, 100, 500, SDL_BUTTON_LEFT);
    pump();
    const std::vector<std::pair<UINT, LPARAM>> want = {{WM_MOUSEMOVE, MAKELPARAM(100, 100)},
                                                       {WM_LBUTTONDOWN, MAKELPARAM(100, 100)},
                                                       {WM_MOUSEMOVE, MAKELPARAM(3, 100)}};
    EXPECT_EQ(mouse_log, want);

    DestroyWindow(main);
    win::reset_desktop();
    host::install(nullptr);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
