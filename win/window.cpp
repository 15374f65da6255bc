// Window classes and windows: registration, creation and destruction, geometry, showing,
// moving, focus and activation.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>

#include "win/desktop.h"
#include "win/menu.h"
#include "win/metrics.h"
#include "win/res.h"
#include "win/user.h"

namespace win::user {
namespace {

using namespace win::metrics;

// A deque rather than a vector because each window keeps a pointer to its class: push_back leaves
// the addresses of existing elements unchanged, so a later registration cannot leave those
// pointers dangling.
std::deque<WindowClass>& classes() {
    return desktop().classes;
}

std::map<HWND, std::unique_ptr<Window>>& windows() {
    return desktop().windows;
}

const WindowClass* find_class(std::string_view name) {
    for (const WindowClass& c : classes())
        if (same_name(c.name, name))
            return &c;
    return nullptr;
}

Kind kind_of(const WindowClass* c) {
    if (same_name(c->name, "#32770"))
        return Kind::Dialog;
    if (same_name(c->name, "STATIC"))
        return Kind::Static;
    if (same_name(c->name, "SCROLLBAR"))
        return Kind::ScrollBar;
    return Kind::Plain;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set. A plain non-zero
// test would give a caption to a window that has only a border.
bool has_caption(const Window& w) {
    return (w.style & WS_CAPTION) == WS_CAPTION;
}

void destroy_tree(Window& w);

} // namespace

// Compares without regard to case, so "static" finds "STATIC". The casts matter because toupper is
// undefined for a negative char.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Gives nullptr for a null or destroyed handle. Message handlers can destroy windows, so code that
// continues after send() looks its handle up again through here.
Window* find(HWND hwnd) {
    const auto it = windows().find(hwnd);
    return it == windows().end() ? nullptr : it->second.get();
}

Window* screen_window() {
    for (auto& [h, w] : windows())
        if (!w->parent)
            return w.get();
    return nullptr;
}

Window* top_level_of(Window* w) {
    while (w && w->parent)
        w = find(w->parent);
    return w;
}

// A window counts as its own descendant, so the focus and capture checks in ShowWindow and
// DestroyWindow cover the window itself as well as those inside it.
bool is_descendant(HWND hwnd, HWND ancestor) {
    for (Window* w = find(hwnd); w; w = find(w->parent))
        if (w->hwnd == ancestor)
            return true;
    return false;
}

// The RECT holds four margin widths between the outer edge and the client area, not coordinates.
// The menu bar counts only for a top-level window, so the menu must be set before the client size
// is computed.
RECT client_offsets(const Window& w) {
    if (!w.parent) {
        const int top = kFrame + kCaption + (w.menu ? kMenuBar : 0);
        return {kFrame, top, kFrame, kFrame};
    }
    int b = 0;
    if (w.style & (DS_MODALFRAME | WS_DLGFRAME))
        b = kDlgFrame;
    else if (w.style & WS_BORDER)
        b = 1;
    return {b, b + (has_caption(w) ? kCaption : 0), b, b};
}

// Clamped at zero: a window 1 wide with a 1-pixel border on both sides would otherwise come out as
// -1.
int client_width(const Window& w) {
    const RECT o = client_offsets(w);
    return std::max<LONG>(0, w.rect.right - w.rect.left - o.left - o.right);
}

int client_height(const Window& w) {
    const RECT o = client_offsets(w);
    return std::max<LONG>(0, w.rect.bottom - w.rect.top - o.top - o.bottom);
}

// Surface coordinates start at the top-level client corner, so the recursion ends there with 0,0.
// A child at left 10 with a 1-pixel border has its client at x = 11; a borderless child at left 5
// inside that one starts at x = 16.
POINT client_origin(const Window& w) {
    if (!w.parent)
        return {0, 0};
    const Window* p = find(w.parent);
    const POINT po = p ? client_origin(*p) : POINT{0, 0};
    const RECT o = client_offsets(w);
    return {po.x + w.rect.left + o.left, po.y + w.rect.top + o.top};
}

// Covers the frame as well as the client for a child. A top-level window yields only its client
// area, since its surface does not include its own frame.
RECT window_on_surface(const Window& w) {
    if (!w.parent)
        return {0, 0, client_width(w), client_height(w)};
    const Window* p = find(w.parent);
    const POINT po = p ? client_origin(*p) : POINT{0, 0};
    return offset(w.rect, po.x, po.y);
}

// Clips to the client area of every ancestor, so a child that sticks out of its parent is cut off
// at the parent's edge. Overlapping siblings are not subtracted.
RECT visible_client(const Window& w) {
    const POINT o = client_origin(w);
    RECT r{o.x, o.y, o.x + client_width(w), o.y + client_height(w)};
    for (const Window* p = find(w.parent); p; p = find(p->parent))
        r = intersect(r, visible_client(*p));
    return r;
}

Surface* surface_of(const Window& w) {
    const Window* t = top_level_of(const_cast<Window*>(&w));
    return t ? t->surface.get() : nullptr;
}

void set_focus(HWND hwnd) {
    Desktop& d = desktop();
    if (hwnd == d.focus)
        return;
    const HWND old = d.focus;
    // Stored before either message goes out, so a handler that asks for the focus already sees the
    // new window.
    d.focus = hwnd;
    // Captions show whether the keys go to their window.
    for (HWND h : {old, hwnd})
        for (Window* w = find(h); w; w = find(w->parent))
            if (w->parent && has_caption(*w)) {
                w->frame_dirty = true;
                damage();
            }
    if (find(old))
        send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus again or destroyed the new window. In
    // either case this WM_SETFOCUS would be stale and is skipped.
    if (find(hwnd) && d.focus == hwnd)
        send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

HWND focus() {
    return desktop().focus;
}

Pixel sys_pixel(int index) {
    // The classic (Windows Standard) scheme.
    static constexpr Pixel scheme[] = {
        0xC0C0C0, 0x008080, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
        0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000080, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
        0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000, 0xFFFFE1};
    if (index < 0 || index >= static_cast<int>(std::size(scheme)))
        return 0;
    return scheme[index];
}

// A class brush may be a system colour index plus one instead of a real handle. Value 16 becomes
// index 15, which is 0xC0C0C0; null and values above 25 give no colour.
std::optional<Pixel> brush_pixel(HBRUSH brush) {
    const auto v = reinterpret_cast<UINT_PTR>(brush);
    if (v >= 1 && v <= 25)
        return sys_pixel(static_cast<int>(v) - 1);
    return std::nullopt;
}

// Frees the windows DestroyWindow set aside. Call it only when no code up the stack still holds a
// pointer or reference to one of them.
void collect_garbage() {
    desktop().graveyard.clear();
}

// Returns the first window that is visible along with all its ancestors and has a pending update
// area. Dirty frames met on the way are drawn first, so a parent's frame is down before its
// children paint.
HWND next_to_paint() {
    // The table iterates in creation order: parents before their children.
    for (auto& [h, w] : windows()) {
        bool shown = true;
        for (const Window* x = w.get(); x && shown; x = find(x->parent))
            shown = x->visible;
        if (!shown)
            continue;
        if (w->frame_dirty)
            draw_frame(*w);
        if (!w->update.empty())
            return h;
    }
    return nullptr;
}

namespace {

// Only sends the messages: WM_DESTROY reaches a parent before its children, WM_NCDESTROY after
// them. The windows stay in the table meanwhile, so handlers can still use their handles;
// DestroyWindow unlinks them afterwards.
void destroy_tree(Window& w) {
    send(w.hwnd, WM_DESTROY, 0, 0);
    // A handler may have destroyed children already; take the list as it is now.
    const std::vector<HWND> kids = w.children;
    for (HWND k : kids)
        if (Window* c = find(k))
            destroy_tree(*c);
    send(w.hwnd, WM_NCDESTROY, 0, 0);
}

} // namespace

} // namespace win::user

using namespace win;
using namespace win::user;

// Fails with 0 for a name already registered, in any letter case, and that includes the built-in
// classes.
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
        !*wc->lpszClassName || find_class(wc->lpszClassName))
        return 0;
    WindowClass c;
    c.name = wc->lpszClassName;
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.instance = wc->hInstance;
    c.cursor = wc->hCursor;
    c.brush = wc->hbrBackground;
    if (wc->lpszMenuName)
        c.menu = IS_INTRESOURCE(wc->lpszMenuName)
                     ? res::ordinal_name(
                           static_cast<unsigned>(reinterpret_cast<UINT_PTR>(wc->lpszMenuName)))
                     : std::string(wc->lpszMenuName);
    classes().push_back(std::move(c));
    // The number follows from the table size: with three built-in classes, the first one a program
    // registers gets 0xC004. CreateWindowExA finds classes by name only and refuses an atom.
    return static_cast<ATOM>(0xC000 + classes().size());
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    if (!lpClassName || IS_INTRESOURCE(lpClassName))
        return nullptr;
    const WindowClass* cls = find_class(lpClassName);
    if (!cls) {
        std::fprintf(stderr, "CreateWindowExA: no window class \"%s\"\n", lpClassName);
        return nullptr;
    }
    const bool child = dwStyle & WS_CHILD;
    Window* parent = find(hWndParent);
    if (child && !parent)
        return nullptr;
    if (!child && screen_window()) {
        std::fprintf(stderr,
                     "CreateWindowExA: the stand-in shows one top-level window at a time\n");
        return nullptr;
    }
    if (X == CW_USEDEFAULT)
        X = Y = 0;
    if (nWidth == CW_USEDEFAULT)
        nWidth = 700, nHeight = 480;

    auto w = std::make_unique<Window>();
    // The serial is raised before use, so handles run 0x10004, 0x10008 and so on. Rising values
    // keep the window map in creation order, which next_to_paint relies on.
    w->hwnd = reinterpret_cast<HWND>(0x10000 + 4 * ++desktop().window_serial);
    w->cls = cls;
    w->kind = kind_of(cls);
    // The window starts hidden. ShowWindow sets the bit together with the visible flag once
    // WM_CREATE has succeeded.
    w->style = dwStyle & ~WS_VISIBLE;
    w->exstyle = dwExStyle;
    w->parent = child ? hWndParent : nullptr;
    w->rect = {X, Y, X + std::max(nWidth, 0), Y + std::max(nHeight, 0)};
    w->text = lpWindowName && !IS_INTRESOURCE(lpWindowName) ? lpWindowName : "";
    // For a child the menu argument carries the control id. Otherwise it is a menu handle, and the
    // class menu is loaded only if none was passed.
    if (child)
        w->id = static_cast<int>(reinterpret_cast<INT_PTR>(hMenu));
    else if (hMenu)
        w->menu = hMenu;
    else if (!cls->menu.empty())
        w->menu = LoadMenuA(hInstance, cls->menu.c_str());

    if (!child) {
        const int cw = client_width(*w), ch = client_height(*w);
        if (!connect_host(w->text, cw, (w->menu ? kMenuBar : 0) + ch)) {
            // The window never enters the table on this path, so DestroyWindow will not release
            // its menu.
            menu::destroy(w->menu);
            return nullptr;
        }
        w->surface = std::make_unique<Surface>(cw, ch, 0);
    }
    if (w->kind == Kind::ScrollBar)
        w->bar.resize(client_width(*w), client_height(*w), dwStyle & SBS_VERT);

    const HWND h = w->hwnd;
    // Entered in the table and linked to its parent before WM_CREATE, so that the handler can
    // already find the window and create children in it.
    windows().emplace(h, std::move(w));
    if (parent)
        parent->children.push_back(h); // later siblings lie below earlier ones
    if (send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(lpParam)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (dwStyle & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    // Handlers run by WM_CREATE or ShowWindow may have destroyed the window, so the handle is
    // returned only if it still exists.
    return find(h) ? h : nullptr;
}

// Returns whether the window was visible before, not whether the call succeeded. Asking for the
// current state sends no message and repaints nothing.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    Window* w = find(hWnd);
    if (!w)
        return FALSE;
    const bool was = w->visible;
    const bool show = nCmdShow != SW_HIDE;
    if (show == was)
        return was;
    w->visible = show;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    send(hWnd, WM_SHOWWINDOW, show, 0);
    if (!(w = find(hWnd)))
        return was;
    if (Window* top = top_level_of(w))
        invalidate_area(*top, window_on_surface(*w));
    // Keys must not go on to a hidden window, so the focus moves to the parent if it was on this
    // window or inside it.
    if (!show && is_descendant(focus(), hWnd))
        set_focus(w->parent);
    return was;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Window* w = find(hWnd);
    if (!w)
        return FALSE;
    if (is_descendant(focus(), hWnd))
        set_focus(w->parent);
    if (is_descendant(capture(), hWnd))
        release_capture();
    if (menu_owner() == hWnd)
        menu_tracker().cancel();
    // Taken before the handlers run, because the parent must still be unlinked and repainted after
    // this window has left the table.
    const HWND parent = w->parent;
    const RECT area = window_on_surface(*w);
    const bool shown = w->visible;
    destroy_tree(*w);
    // Unlink the whole tree, children first.
    std::vector<HWND> order{hWnd};
    // The list grows while it is walked, level by level. A with children B and C, and D inside B,
    // gives A, B, C, D; the reverse walk below then removes D, C, B, A.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (Window* x = find(order[i]))
            order.insert(order.end(), x->children.begin(), x->children.end());
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto node = windows().find(*it);
        if (node == windows().end())
            continue;
        kill_timer(*it, 0);
        node->second->paint_dcs.clear();
        if (!node->second->parent)
            menu::destroy(node->second->menu);
        // Moved aside rather than deleted, since callers up the stack, such as a handler's own
        // caller, may still refer to the object. collect_garbage frees it later.
        desktop().graveyard.push_back(std::move(node->second));
        windows().erase(node);
    }
    if (Window* p = find(parent)) {
        std::erase(p->children, hWnd);
        if (shown)
            if (Window* top = top_level_of(p))
                invalidate_area(*top, area);
    }
    if (!parent)
        damage();
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
    return find(hWnd) ? TRUE : FALSE;
}

// Works on child windows only; a top-level window gives FALSE. The coordinates are relative to the
// parent's client area.
BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    Window* w = find(hWnd);
    if (!w || !w->parent)
        return FALSE;
    Window* top = top_level_of(w);
    const RECT before = window_on_surface(*w);
    w->rect = {X, Y, X + std::max(nWidth, 0), Y + std::max(nHeight, 0)};
    if (w->kind == Kind::ScrollBar)
        w->bar.resize(client_width(*w), client_height(*w), w->bar.vertical());
    if (bRepaint && w->visible && top) {
        // Both the old and the new place need painting: the first uncovers what lay beneath, the
        // second shows the window.
        invalidate_area(*top, before);
        invalidate_area(*top, window_on_surface(*w));
    }
    // WM_MOVE carries the client corner, not the window corner: left 10 with a 1-pixel border is
    // sent as 11.
    send(hWnd, WM_MOVE, 0,
         MAKELPARAM(w->rect.left + client_offsets(*w).left, w->rect.top + client_offsets(*w).top));
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, RECT* lpRect) {
    const Window* w = find(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = {0, 0, client_width(*w), client_height(*w)};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, RECT* lpRect) {
    const Window* w = find(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = w->rect;
    return TRUE;
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
    Window* w = find(hWnd);
    if (!w)
        return nullptr;
    const HWND old = focus();
    if (Window* p = find(w->parent)) {
        // To the top of its siblings.
        std::erase(p->children, hWnd);
        // The front of the list is the top of the stack. Erasing first keeps each handle listed
        // once: activating C in A, B, C gives C, A, B.
        p->children.insert(p->children.begin(), hWnd);
        invalidate(*w, nullptr, false);
        w->frame_dirty = true;
    }
    set_focus(hWnd);
    return old;
}

HWND WINAPI GetFocus() {
    return focus();
}

namespace win::user {

Desktop::Desktop() {
    // The built-in classes: dialogs, static text and scroll bars.
    classes.push_back({"#32770", 0, dialog_proc, nullptr, nullptr,
                       reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)), ""});
    classes.push_back({"STATIC", 0, static_proc, nullptr, nullptr, nullptr, ""});
    classes.push_back({"SCROLLBAR", 0, scrollbar_proc, nullptr, nullptr, nullptr, ""});
}

Desktop& desktop() {
    // Allocated and never deleted, so no desktop destructor runs during static destruction at
    // exit.
    static Desktop& the_desktop = *new Desktop;
    return the_desktop;
}

} // namespace win::user

// Drops the windows without sending them any messages, then assigns a fresh desktop that has only
// the built-in classes. Clearing the windows first also means that none outlives the class it
// points to.
void win::reset_desktop() {
    user::Desktop& d = user::desktop();
    // Windows first: their surfaces detach the DCs that draw into them.
    d.windows.clear();
    d.graveyard.clear();
    d = user::Desktop();
}
