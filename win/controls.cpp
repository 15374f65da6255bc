// The built-in controls: static text and scroll bars.
#include "win/canvas.h"
#include "win/metrics.h"
#include "win/user.h"

namespace win::user {
namespace {

// The one timer id that set_timer, kill_timer and the WM_TIMER case must agree on.
constexpr UINT_PTR kRepeatTimer = 1;

// Clips to the part of the client area that shows, but coordinates stay those of the surface, so
// callers add client_origin() themselves.
SurfaceCanvas client_canvas(Window& w, Surface& s) {
    SurfaceCanvas c(s);
    c.clip = intersect(c.clip, visible_client(w));
    return c;
}

// A small black triangle pointing left, right, up or down, centred in r.
void arrow_glyph(Canvas& c, const RECT& r, ScrollBar::Part part, bool vertical, int shift) {
    // The shift moves the arrow both right and down, which makes a held button look pushed in.
    const int cx = (r.left + r.right) / 2 + shift, cy = (r.top + r.bottom) / 2 + shift;
    const bool back = part == ScrollBar::Part::LineLeft;
    // For left or up, along runs from -2 (tip, 1 pixel) to 1 (base, 7 pixels); for right or down
    // it runs from 1 back to -2.
    for (int i = 0; i < 4; ++i) {
        // Column i of the triangle has 2i+1 pixels; the tip column comes first.
        const int along = back ? -2 + i : 1 - i;
        for (int j = -i; j <= i; ++j) {
            if (vertical)
                c.put(cx + j, cy + along, color::kBlack);
            else
                c.put(cx + along, cy + j, color::kBlack);
        }
    }
}

// Draws straight to the surface, so input handlers and the scroll functions can call it outside
// WM_PAINT. Later steps paint over earlier ones: trough, held page area, arrows, thumb.
void paint_bar(Window& w) {
    Surface* s = surface_of(w);
    if (!s || !w.visible)
        return;
    SurfaceCanvas c = client_canvas(w, *s);
    const POINT o = client_origin(w);
    const ScrollBar& b = w.bar;
    const ScrollBar::Layout l = b.layout();
    const bool v = b.vertical();
    // A span along the bar as a rectangle on the surface.
    auto span = [&](int from, int to) {
        return v ? RECT{o.x, o.y + from, o.x + l.breadth, o.y + to}
                 : RECT{o.x + from, o.y, o.x + to, o.y + l.breadth};
    };
    // The trough: the classic checkerboard of face and white; a held page area shows black.
    const RECT track = span(l.track_begin, l.track_end);
    // The pattern is counted from the client origin, so it looks the same wherever the window
    // stands.
    for (int y = track.top; y < track.bottom; ++y)
        for (int x = track.left; x < track.right; ++x)
            c.put(x, y, ((x - o.x) + (y - o.y)) % 2 ? color::kWhite : color::kFace);
    // The page areas are bounded by the thumb; with a thumb length of 0 there is none to blacken.
    if (b.held_shown() &&
        (b.held() == ScrollBar::Part::PageLeft || b.held() == ScrollBar::Part::PageRight) &&
        l.thumb_len) {
        const RECT held = b.held() == ScrollBar::Part::PageLeft
                              ? span(l.track_begin, l.thumb_begin)
                              : span(l.thumb_begin + l.thumb_len, l.track_end);
        fill(c, held, color::kBlack);
    }
    for (ScrollBar::Part part : {ScrollBar::Part::LineLeft, ScrollBar::Part::LineRight}) {
        const RECT r = part == ScrollBar::Part::LineLeft ? span(0, l.arrow)
                                                         : span(l.length - l.arrow, l.length);
        // A part can stay held while held_shown() is false; it is then drawn raised again.
        const bool down = b.held() == part && b.held_shown();
        if (down)
            pressed(c, r);
        else
            raised(c, r);
        arrow_glyph(c, r, part, v, down ? 1 : 0);
    }
    // The focus pattern starts two pixels in, which leaves the raised edge of the thumb intact.
    if (l.thumb_len) {
        const RECT thumb = span(l.thumb_begin, l.thumb_begin + l.thumb_len);
        raised(c, thumb);
        // The bar with the keyboard focus shows it on its thumb: a dark checkerboard inside.
        if (focus() == w.hwnd)
            for (int y = thumb.top + 2; y < thumb.bottom - 2; ++y)
                for (int x = thumb.left + 2; x < thumb.right - 2; ++x)
                    if ((x + y) % 2)
                        c.put(x, y, color::kBlack);
    }
    damage();
}

// Accepts only a scroll bar control addressed with SB_CTL. Any other window or nBar gives null,
// which the exported functions turn into a 0 or FALSE result.
Window* bar_window(HWND hwnd, int nBar) {
    Window* w = find(hwnd);
    return w && nBar == SB_CTL && w->kind == Kind::ScrollBar ? w : nullptr;
}

} // namespace

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = find(hwnd);
    if (!w || msg != WM_PAINT)
        return DefWindowProcA(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    if (!BeginPaint(hwnd, &ps))
        return 0;
    // Without a surface nothing is drawn, but EndPaint must still match the successful BeginPaint.
    if (Surface* s = surface_of(*w)) {
        SurfaceCanvas c = client_canvas(*w, *s);
        const POINT o = client_origin(*w);
        const int cw = client_width(*w);
        fill(c, {o.x, o.y, o.x + cw, o.y + client_height(*w)}, sys_pixel(COLOR_BTNFACE));
        const Font& font = w->font ? *w->font : system_font();
        // Measured with mnemonics on, as the text is drawn below; otherwise '&' markers would push
        // centred and right-aligned text off its place.
        const int tw = text_width(w->text, true, font);
        const DWORD align = w->style & 0x3;
        // With a client width of 100 and text of 24, centred text starts at 38 and right-aligned
        // text at 76. Text wider than the client gets a negative start here and is cut by the
        // clip.
        const int x = align == SS_CENTER ? (cw - tw) / 2 : align == SS_RIGHT ? cw - tw : 0;
        text(c, o.x + x, o.y, w->text, sys_pixel(COLOR_WINDOWTEXT), true, font);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// Turns mouse, key and timer input into scroll requests to the parent and repaints the bar. A
// request runs the parent's handler before returning, and that may destroy the window, so w must
// be found again, and may be null, after any call that takes notify.
LRESULT CALLBACK scrollbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = find(hwnd);
    if (!w)
        return 0;
    // The casts keep the sign: with the mouse captured, a pointer left of or above the bar gives
    // negative coordinates, such as 0xFFFB for -5.
    const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
    // Requests go to the parent as WM_HSCROLL or WM_VSCROLL; the handler may change the
    // range and position, so the bar is looked up again afterwards.
    const ScrollBar::Notify notify = [hwnd](int code, int pos) {
        Window* bw = find(hwnd);
        if (!bw)
            return;
        // The code travels in the low word and the position in the high word, so only 16 bits of
        // the position reach the parent.
        send(bw->parent, bw->bar.vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
             reinterpret_cast<LPARAM>(hwnd));
    };
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps)) {
            paint_bar(*w);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The lookup must come after press(), which may already have notified the parent. Capture
        // keeps moves and the button release coming here when the pointer leaves the bar.
        if (w->bar.press(x, y, notify) && (w = find(hwnd))) {
            set_capture(hwnd);
            if (w->bar.repeats())
                set_timer(hwnd, kRepeatTimer, metrics::kRepeatDelayMs, metrics::kRepeatPeriodMs);
            paint_bar(*w);
        }
        return 0;
    case WM_MOUSEMOVE: {
        if (!w->bar.tracking())
            return 0;
        // Saved before move() so that a change of the pressed look can be detected. A held thumb
        // is repainted at every move, other parts only when that look flips.
        const bool shown = w->bar.held_shown();
        w->bar.move(x, y, notify);
        if ((w = find(hwnd)) &&
            (w->bar.held() == ScrollBar::Part::Thumb || shown != w->bar.held_shown()))
            paint_bar(*w);
        return 0;
    }
    case WM_LBUTTONUP:
        if (!w->bar.tracking())
            return 0;
        // Timer and capture end before release() can notify the parent, so they are gone even if
        // its handler destroys the window.
        kill_timer(hwnd, kRepeatTimer);
        release_capture();
        w->bar.release(x, y, notify);
        if ((w = find(hwnd)))
            paint_bar(*w);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // Arrow keys of both directions work on either kind of bar. A key leaves the bar's
        // position alone and sends the current one; the thumb moves once the parent calls
        // SetScrollPos.
        int code = -1;
        switch (wp) {
        case VK_LEFT:
        case VK_UP:
            code = SB_LINELEFT;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = SB_LINERIGHT;
            break;
        case VK_PRIOR:
            code = SB_PAGELEFT;
            break;
        case VK_NEXT:
            code = SB_PAGERIGHT;
            break;
        case VK_HOME:
            code = SB_LEFT;
            break;
        case VK_END:
            code = SB_RIGHT;
            break;
        // Other keys end here, so the -1 in code is never sent.
        default:
            return 0;
        }
        // A key sends its request at each press (and key repeat), end of scroll at its release.
        notify(msg == WM_KEYDOWN ? code : SB_ENDSCROLL, w->bar.pos());
        return 0;
    }
    // Painting asks focus() whether to draw the thumb pattern, so both gain and loss need a
    // repaint.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        paint_bar(*w);
        return 0;
    case WM_TIMER:
        if (wp == kRepeatTimer) {
            w->bar.repeat(notify);
            if ((w = find(hwnd)))
                paint_bar(*w);
        }
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

} // namespace win::user

using namespace win;
using namespace win::user;

// Returns what set_pos reports as the old position; 0 can also mean that hWnd is no scroll bar.
// The parent is not notified, so its scroll handler can call this freely.
int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    Window* w = bar_window(hWnd, nBar);
    if (!w)
        return 0;
    const int old = w->bar.set_pos(nPos);
    if (bRedraw)
        paint_bar(*w);
    return old;
}

BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    Window* w = bar_window(hWnd, nBar);
    if (!w)
        return FALSE;
    w->bar.set_range(nMinPos, nMaxPos);
    // Without bRedraw the bar keeps its old picture until something else paints it.
    if (bRedraw)
        paint_bar(*w);
    return TRUE;
}
