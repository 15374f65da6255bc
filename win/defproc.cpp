// Default message handling: erasing with the class brush, closing, the menu bar by mouse and
// keyboard, and the caption and close box of captioned child windows.
#include <algorithm>

#include "win/canvas.h"
#include "win/desktop.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/metrics.h"
#include "win/user.h"

namespace win::user {
namespace {

// Returns 1 when the background was filled, and 0 when there is no brush or surface to fill with.
// Rectangles are in client coordinates and are moved by the client origin onto the surface.
LRESULT erase_background(Window& w) {
    const auto p = brush_pixel(w.cls ? w.cls->brush : nullptr);
    Surface* s = surface_of(w);
    if (!p || !s)
        return 0;
    SurfaceCanvas c(*s);
    c.clip = intersect(c.clip, visible_client(w));
    const POINT o = client_origin(w);
    // With no paint rectangles listed the whole client area is erased; otherwise just the listed
    // rectangles are.
    if (w.painting.empty())
        fill(c, offset({0, 0, client_width(w), client_height(w)}, o.x, o.y), *p);
    for (const RECT& r : w.painting)
        fill(c, offset(r, o.x, o.y), *p);
    damage();
    return 1;
}

} // namespace

menu::Tracker& menu_tracker() {
    return desktop().tracker;
}
HWND menu_owner() {
    return desktop().tracker_owner;
}

// A child's handle leads to its top-level window, which has the menu. The owner is recorded only
// if tracking really starts, as it is the window that the chosen command is posted to.
void begin_menu_mouse(HWND hwnd, int x) {
    Window* w = top_level_of(find(hwnd));
    if (!w || !w->menu)
        return;
    if (desktop().tracker.begin_mouse(w->menu, client_width(*w), x))
        desktop().tracker_owner = w->hwnd;
    update_cursor(nullptr);
    damage();
}

void begin_menu_keys(HWND hwnd, char ch) {
    Window* w = top_level_of(find(hwnd));
    if (!w || !w->menu)
        return;
    if (desktop().tracker.begin_keys(w->menu, client_width(*w), ch))
        desktop().tracker_owner = w->hwnd;
    damage();
}

void begin_caption_drag(HWND hwnd, POINT p) {
    Window* w = find(hwnd);
    if (!w || !w->parent)
        return;
    // p is in surface pixels. A press at (110, 55) on a window whose corner is at (100, 50) stores
    // a grab of (10, 5), which then stays fixed for the whole drag.
    const RECT win = window_on_surface(*w);
    desktop().nc = {NonClient::Mode::Caption, hwnd, {p.x - win.left, p.y - win.top}, false};
}

void begin_close_box(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w)
        return;
    // in_box starts true because the press landed on the box, so track_nonclient() redraws it
    // first when the pointer leaves.
    desktop().nc = {NonClient::Mode::Close, hwnd, {}, true};
    draw_close_box(*w, true);
}

// Returns true when the drag or the held box has used up the event, and pointer() then makes no
// message of it.
bool track_nonclient(host::Event::Type type, int x, int y) {
    NonClient& nc = desktop().nc;
    if (nc.mode == NonClient::Mode::None)
        return false;
    Window* w = find(nc.hwnd);
    Window* p = w ? find(w->parent) : nullptr;
    // The window or its parent can be destroyed while the button is held. Tracking ends then, and
    // the event goes on as an ordinary one.
    if (!w || !p) {
        nc = {};
        return false;
    }
    const bool up = type == host::Event::Type::MouseUp;
    if (nc.mode == NonClient::Mode::Caption) {
        if (type == host::Event::Type::MouseMove || up) {
            // The pointer stays within the parent's client area, so the caption stays reachable.
            const RECT pc = visible_client(*p);
            const int px = std::clamp<int>(x, pc.left, pc.right - 1),
                      py = std::clamp<int>(y, pc.top, pc.bottom - 1);
            const POINT po = client_origin(*p);
            // MoveWindow takes a child's position in its parent's client coordinates: pointer
            // (130, 75), grab (10, 5) and parent origin (20, 30) give (100, 40).
            const int nx = px - nc.grab.x - po.x, ny = py - nc.grab.y - po.y;
            if (nx != w->rect.left || ny != w->rect.top)
                MoveWindow(w->hwnd, nx, ny, w->rect.right - w->rect.left,
                           w->rect.bottom - w->rect.top, TRUE);
        }
        if (up)
            nc = {};
        return true;
    }
    const RECT win = window_on_surface(*w);
    const auto box = close_box(*w);
    const bool over = box && inside(offset(*box, win.left, win.top), x, y);
    if (over != nc.in_box) {
        nc.in_box = over;
        draw_close_box(*w, over);
    }
    if (up) {
        // The handle is copied and the tracking cleared before the command is sent, because its
        // handler may destroy the window. For the same reason the box is redrawn first, while w is
        // still valid. A release off the box sends nothing.
        const HWND h = nc.hwnd;
        nc = {};
        draw_close_box(*w, false);
        if (over)
            send(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return true;
}

} // namespace win::user

using namespace win;
using namespace win::user;

// Presses on the menu bar and system keys come back to the window as WM_SYSCOMMAND, and SC_CLOSE
// as WM_CLOSE. A window procedure can therefore step in at each stage, as dialog_proc does when it
// turns WM_CLOSE into IDCANCEL.
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hWnd);
    if (!w)
        return 0;
    switch (Msg) {
    case WM_ERASEBKGND:
        return erase_background(*w);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hWnd, &ps))
            EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        // Win32 keeps the low four bits of the command for its own use, so they are masked off
        // before comparing.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            send(hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_KEYMENU:
            begin_menu_keys(hWnd, static_cast<char>(lParam));
            break;
        case SC_MOUSEMENU:
            begin_menu_mouse(hWnd, static_cast<short>(LOWORD(lParam)));
            break;
        default:
            break;
        }
        return 0;
    // lParam holds the frame position for HTMENU but the surface position for the other parts. The
    // casts through short bring back the sign of each 16-bit half.
    case WM_NCLBUTTONDOWN:
        switch (wParam) {
        case HTMENU:
            send(hWnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
            break;
        case HTCAPTION:
            begin_caption_drag(
                hWnd, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            break;
        case HTCLOSE:
            begin_close_box(hWnd);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        // System keys belong to the top-level window: a child passes them up.
        if (w->parent)
            return send(w->parent, Msg, wParam, lParam);
        // Bit 29 is the Alt flag that input's key() sets, so F4 counts here only with Alt held.
        if (Msg == WM_SYSKEYDOWN && wParam == static_cast<WPARAM>(VK_F4) && (lParam & (1 << 29)))
            send(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (Msg == WM_SYSKEYUP &&
                 ((wParam == static_cast<WPARAM>(VK_MENU) && input::alt_alone()) ||
                  wParam == static_cast<WPARAM>(VK_F10)))
            send(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        else if (Msg == WM_SYSCHAR)
            send(hWnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    default:
        return 0;
    }
}
