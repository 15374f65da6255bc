// Update areas, painting (BeginPaint, EndPaint, InvalidateRect) and the non-client areas of
// child windows (dialog frame, caption, close box).
#include <algorithm>

#include "win/canvas.h"
#include "win/metrics.h"
#include "win/user.h"

namespace win::user {
namespace {

using namespace win::metrics;

// Beyond this many rectangles an update area is kept as their bounding box.
constexpr std::size_t kMaxUpdateRects = 16;

// The first rectangle replaces the zero start value, which would otherwise stretch the box to the
// origin. {10,10,20,20} and {30,5,40,15} give {10,5,40,20}; an empty list gives all zeros.
RECT bounds(const std::vector<RECT>& rs) {
    RECT b{0, 0, 0, 0};
    bool first = true;
    for (const RECT& r : rs) {
        if (first)
            b = r, first = false;
        else
            b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                 std::max(b.bottom, r.bottom)};
    }
    return b;
}

// Takes client coordinates. A rectangle wholly outside the client area changes nothing, not even
// the erase flag. Once set, that flag stays until BeginPaint takes it, even if later calls pass
// false.
void add_update(Window& w, const RECT& r, bool erase) {
    const RECT c = intersect(r, {0, 0, client_width(w), client_height(w)});
    if (empty(c))
        return;
    w.update.push_back(c);
    // The 17th rectangle collapses the list into a single box, which may cover places nobody
    // invalidated but leaves none out.
    if (w.update.size() > kMaxUpdateRects)
        w.update = {bounds(w.update)};
    w.erase = w.erase || erase;
}

} // namespace

// `client_rect` is in w's client coordinates, and null means the whole client area.
void invalidate(Window& w, const RECT* client_rect, bool erase) {
    const RECT r = client_rect ? *client_rect : RECT{0, 0, client_width(w), client_height(w)};
    add_update(w, r, erase);
    if (w.style & WS_CLIPCHILDREN)
        return;
    // Without WS_CLIPCHILDREN the parent paints over its children: they are repainted too.
    for (HWND k : w.children) {
        Window* c = find(k);
        if (!c || !c->visible)
            continue;
        const RECT over = intersect(r, c->rect);
        if (empty(over))
            continue;
        const RECT o = client_offsets(*c);
        // A child's rect is in its parent's client coordinates, so its corner and its frame
        // offsets are both subtracted. For a child at x 50 with a left offset of 3, parent x 60
        // becomes 60 - 53 = 7.
        const RECT in_client = offset(over, -(c->rect.left + o.left), -(c->rect.top + o.top));
        const RECT client{0, 0, client_width(*c), client_height(*c)};
        // An area reaching past the child's client area touches its frame, which the update area
        // cannot record because it is clipped to the client; frame_dirty carries that part.
        if (!(inside(client, in_client.left, in_client.top) && in_client.right <= client.right &&
              in_client.bottom <= client.bottom))
            c->frame_dirty = true;
        invalidate(*c, &in_client, erase);
    }
}

// `r` is in surface coordinates, so the same rectangle is passed down to children unchanged.
// Unlike invalidate(), this reaches visible children even under WS_CLIPCHILDREN, and it always
// asks for erasing.
void invalidate_area(Window& w, const RECT& r) {
    const POINT o = client_origin(w);
    add_update(w, offset(r, -o.x, -o.y), true);
    if (w.parent) {
        const RECT win = window_on_surface(w);
        if (!empty(intersect(win, r)))
            w.frame_dirty = true;
    }
    for (HWND k : w.children)
        if (Window* c = find(k); c && c->visible && !empty(intersect(window_on_surface(*c), r)))
            invalidate_area(*c, r);
    damage();
}

// The result is relative to the window's own corner. WS_CAPTION is two style bits, WS_BORDER and
// WS_DLGFRAME, so both must be present; a plain border is not a caption. With a left offset of 3
// and a width of 200, the bar is {3,3,197,21}.
std::optional<RECT> caption_rect(const Window& w) {
    if (!w.parent || (w.style & WS_CAPTION) != WS_CAPTION)
        return std::nullopt;
    const int b = client_offsets(w).left;
    const int width = w.rect.right - w.rect.left;
    return RECT{b, b, width - b, b + kCaptionBar};
}

std::optional<RECT> close_box(const Window& w) {
    const auto cap = caption_rect(w);
    if (!cap || !(w.style & WS_SYSMENU))
        return std::nullopt;
    // For the caption {3,3,197,21} the box is {179,5,195,19}.
    return RECT{cap->right - 2 - kCloseWidth, cap->top + 2, cap->right - 2,
                cap->top + 2 + kCloseHeight};
}

void draw_close_box(Window& w, bool down) {
    Surface* s = surface_of(w);
    const auto box = close_box(w);
    if (!s || !box)
        return;
    SurfaceCanvas c(*s);
    // Drawing goes straight to the surface, so the clip is narrowed to what shows of the parent's
    // client area; otherwise a child partly outside its parent would paint over its surroundings.
    if (const Window* p = find(w.parent))
        c.clip = intersect(c.clip, visible_client(*p));
    const RECT win = window_on_surface(w);
    const RECT b = offset(*box, win.left, win.top);
    if (down)
        pressed(c, b);
    else
        raised(c, b);
    // The "x": two diagonals, two pixels wide, one pixel down and right while pressed.
    const int x = b.left + 4 + down, y = b.top + 3 + down;
    for (int i = 0; i < 7; ++i) {
        c.put(x + i, y + i, color::kBlack);
        c.put(x + i + 1, y + i, color::kBlack);
        c.put(x + 6 - i, y + i, color::kBlack);
        c.put(x + 7 - i, y + i, color::kBlack);
    }
    damage();
}

void draw_frame(Window& w) {
    // Cleared before the early returns, so a window with no frame to draw here does not stay
    // marked.
    w.frame_dirty = false;
    Surface* s = surface_of(w);
    if (!w.parent || !s)
        return;
    SurfaceCanvas c(*s);
    const Window* p = find(w.parent);
    if (p)
        c.clip = intersect(c.clip, visible_client(*p));
    const RECT win = window_on_surface(w);
    const RECT o = client_offsets(w);
    if (o.left == 0 && o.top == 0)
        return;
    // An offset of 1 is a plain border: four black lines and no caption.
    if (o.left == 1) {
        fill(c, {win.left, win.top, win.right, win.top + 1}, color::kBlack);
        fill(c, {win.left, win.bottom - 1, win.right, win.bottom}, color::kBlack);
        fill(c, {win.left, win.top, win.left + 1, win.bottom}, color::kBlack);
        fill(c, {win.right - 1, win.top, win.right, win.bottom}, color::kBlack);
        return;
    }
    // The frame: face around the client area, a raised edge outside.
    const POINT co = client_origin(w);
    const RECT client{co.x, co.y, co.x + client_width(w), co.y + client_height(w)};
    // Four strips surround the client area without touching its pixels: top and bottom run the
    // full width, the sides only between them. The raised edge comes after, or the strips would
    // cover it.
    fill(c, {win.left, win.top, win.right, client.top}, color::kFace);
    fill(c, {win.left, client.bottom, win.right, win.bottom}, color::kFace);
    fill(c, {win.left, client.top, client.left, client.bottom}, color::kFace);
    fill(c, {client.right, client.top, win.right, client.bottom}, color::kFace);
    raised_edge(c, win);
    if (const auto cap = caption_rect(w)) {
        // The colour is worked out from the focus at drawing time, so a focus change shows only
        // once the frame is drawn again.
        const bool active = is_descendant(focus(), w.hwnd);
        const RECT bar = offset(*cap, win.left, win.top);
        fill(c, bar, active ? color::kNavy : color::kGrayCaption);
        const Pixel ink = active ? color::kWhite : color::kFace;
        text(c, bar.left + 3, bar.top + 1, w.text, ink);
        text(c, bar.left + 4, bar.top + 1, w.text, ink); // bold
        draw_close_box(w, false);
    }
}

} // namespace win::user

using namespace win;
using namespace win::user;

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    Window* w = find(hWnd);
    Surface* s = w ? surface_of(*w) : nullptr;
    if (!w || !s || !lpPaint)
        return nullptr;
    if (w->frame_dirty)
        draw_frame(*w);
    const POINT o = client_origin(*w);
    Dc dc(*s, {o.x, o.y, o.x + client_width(*w), o.y + client_height(*w)});
    const HDC h = dc.handle();
    if (!h)
        return nullptr;
    if (DcState* st = find_dc(h))
        st->clip = intersect(st->clip, visible_client(*w));
    // The window owns the DC from here until EndPaint erases it by handle. `h` was taken earlier
    // because dc is moved from.
    w->paint_dcs.emplace(h, std::move(dc));
    *lpPaint = {};
    lpPaint->hdc = h;
    // The update area is emptied before the program's erase handler runs, so anything it
    // invalidates collects as new work for a later paint.
    w->painting = std::move(w->update);
    w->update.clear();
    lpPaint->rcPaint = bounds(w->painting);
    if (w->erase) {
        w->erase = false;
        // fErase is set when the handler returns 0, meaning the program still has to erase the
        // background itself.
        lpPaint->fErase = send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(h), 0) == 0;
    }
    // The handler may have destroyed the window, so w is looked up again instead of trusting the
    // old pointer.
    if ((w = find(hWnd)))
        w->painting.clear();
    damage();
    return h;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    Window* w = find(hWnd);
    if (!w || !lpPaint)
        return FALSE;
    // Erasing the entry destroys the Dc. A handle that is not in the table removes nothing, and
    // the call still returns TRUE.
    w->paint_dcs.erase(lpPaint->hdc);
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    Window* w = find(hWnd);
    if (!w)
        return FALSE;
    invalidate(*w, lpRect, bErase);
    return TRUE;
}
