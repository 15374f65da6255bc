// The window manager's own state, shared by the units of win/ that implement USER: windows
// and classes, the update areas, focus and capture. Programs never include this header.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "win/dc.h"
#include "win/menu.h"
#include "win/scrollbar.h"
#include "win/surface.h"
#include "win_user.h"

namespace win::user {

struct WindowClass {
    std::string name; // as registered; compared without regard to case
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH brush = nullptr;
    std::string menu; // the menu resource name, "" for none
};

enum class Kind { Plain, Dialog, Static, ScrollBar };

struct Window {
    HWND hwnd = nullptr;
    const WindowClass* cls = nullptr;
    Kind kind = Kind::Plain;
    DWORD style = 0, exstyle = 0;
    HWND parent = nullptr;
    std::vector<HWND> children; // top of the z-order first
    RECT rect{}; // a top-level window's on the desktop, a child's in the parent's client area
    std::string text;
    const Font* font = nullptr; // what the window's text is drawn in; null for the system font
    int id = 0;
    HMENU menu = nullptr;
    bool visible = false;
    // Top-level windows own the pixels of their client area, children included.
    std::unique_ptr<Surface> surface;
    // The update area (client coordinates) and whether it is to be erased first.
    std::vector<RECT> update;
    bool erase = false;
    std::vector<RECT> painting; // the update area taken by the BeginPaint in progress
    bool frame_dirty = false;   // the non-client area is to be drawn again
    std::map<HDC, Dc> paint_dcs;
    // Dialogs
    DLGPROC dlgproc = nullptr;
    // Scroll bar controls
    ScrollBar bar;
};

// Whether two names (of classes, fonts) are the same without regard to case.
bool same_name(std::string_view a, std::string_view b);

Window* find(HWND hwnd);
// The top-level window shown on the host screen, or null.
Window* screen_window();
Window* top_level_of(Window* w);
bool is_descendant(HWND hwnd, HWND ancestor); // hwnd == ancestor counts

// Geometry. Offsets of the client area within the window rectangle.
RECT client_offsets(const Window& w); // left, top, right, bottom border widths
int client_width(const Window& w);
int client_height(const Window& w);
// Positions on the top-level surface (its client coordinates).
POINT client_origin(const Window& w);
RECT window_on_surface(const Window& w);
// The client area on the surface, cut to the client areas of all ancestors.
RECT visible_client(const Window& w);
Surface* surface_of(const Window& w);

// Update areas
void invalidate(Window& w, const RECT* client_rect, bool erase);
// Invalidates whatever windows show within `r` (surface coordinates of top-level `top`).
void invalidate_area(Window& top, const RECT& r);
// The next window (in creation order) that needs WM_PAINT, after drawing its frame if dirty.
HWND next_to_paint();
void draw_frame(Window& w);
// The close box of a captioned child, raised or pressed.
void draw_close_box(Window& w, bool down);
// The caption rectangle and close box of a captioned child, in window coordinates.
std::optional<RECT> caption_rect(const Window& w);
std::optional<RECT> close_box(const Window& w);

// Focus
void set_focus(HWND hwnd);
HWND focus();

// System colours
Pixel sys_pixel(int index);
// The colour of a class brush (system colour index + 1), if it is one.
std::optional<Pixel> brush_pixel(HBRUSH brush);

// Messages
LRESULT send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Internal timers (scroll bar auto-repeat): WM_TIMER to hwnd with `id` every `period_ms`,
// the first after `first_ms`.
void set_timer(HWND hwnd, UINT_PTR id, int first_ms, int period_ms);
void kill_timer(HWND hwnd, UINT_PTR id);
host::Micros now();

// Mouse capture: all mouse messages go to `hwnd` in its client coordinates.
void set_capture(HWND hwnd);
void release_capture();
HWND capture();

// The pointer: the class cursor of the window under it.
void update_cursor(HWND under);
// The host image of a cursor handle; null for the standard arrow.
const host::Cursor* cursor_image(HCURSOR cursor);

// The menu bar in use (at most one at a time) and the window that owns it.
menu::Tracker& menu_tracker();
HWND menu_owner();
// Starts using the menu bar of top-level `hwnd`: by a press at bar position x, or by the
// keyboard (`ch` 0 for Alt alone, else the mnemonic typed with Alt).
void begin_menu_mouse(HWND hwnd, int x);
void begin_menu_keys(HWND hwnd, char ch);

// Dragging a caption or holding the close box of a captioned child.
void begin_caption_drag(HWND hwnd, POINT surface_point);
void begin_close_box(HWND hwnd);
// Pointer input while a caption drag or close box is in progress (surface coordinates);
// false when none is.
bool track_nonclient(host::Event::Type type, int x, int y);

// Opens the host screen for a top-level window (or takes the host already installed).
bool connect_host(std::string_view title, int width, int height);
// The screen has changed: the host renders it before it next blocks.
void damage();

// Built-in window procedures.
LRESULT CALLBACK dialog_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollbar_proc(HWND, UINT, WPARAM, LPARAM);

// Windows are kept until no message handler can still be running for them.
void collect_garbage();

} // namespace win::user
