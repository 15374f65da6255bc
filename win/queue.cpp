// The message queue: posted messages, input from the host turned into window messages, timers
// and paint requests; the link to the host (presenting the screen, pacing Sleep).
#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "win/canvas.h"
#include "win/desktop.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/metrics.h"
#include "win/sleep.h"
#include "win/user.h"

namespace win::user {
namespace {

using namespace win::metrics;

// Moves everything the host has into `raw`.
void drain() {
    // Events are only stored here. next_message translates them one at a time, since translating
    // one can post messages that have to go out before the next event is looked at.
    Desktop& d = desktop();
    if (!d.host)
        return;
    while (auto e = d.host->poll())
        d.raw.push_back(*e);
}

// Tells the host about pixels the program drew since the last time.
void flush_damage() {
    Desktop& d = desktop();
    if (!d.host)
        return;
    if (Window* top = screen_window(); top && top->surface && top->surface->take_damage())
        d.host->damage();
}

// The host calls this for each frame once connect_host has registered it. The frame is the screen
// window's surface, with kMenuBar extra rows on top if the window has a menu: a 640 x 480 surface
// then gives a frame 480 + kMenuBar high whose client area starts at y = kMenuBar.
void render(host::Frame& f) {
    Window* top = screen_window();
    if (!top || !top->surface) {
        // With no surface yet, the frame keeps the size it came with, raised to at least 1 x 1,
        // and is filled with zero pixels.
        f.width = std::max(f.width, 1);
        f.height = std::max(f.height, 1);
        f.pixels.assign(static_cast<std::size_t>(f.width) * f.height, 0);
        f.client = {0, 0, f.width, f.height};
        return;
    }
    const Surface& s = *top->surface;
    const int bar = top->menu ? kMenuBar : 0;
    f.width = s.width();
    f.height = s.height() + bar;
    f.pixel_aspect = 1.0;
    f.client = {0, bar, s.width(), s.height()};
    // resize does not clear old pixels. The copy overwrites the rows from `bar` down in one run,
    // as frame and surface have the same width; the rows above are left to draw_bar.
    f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
    std::copy(s.pixels().begin(), s.pixels().end(),
              f.pixels.begin() + static_cast<std::ptrdiff_t>(bar) * f.width);
    if (const menu::Menu* m = menu::find(top->menu)) {
        BufferCanvas c(f.pixels, f.width, f.height);
        const menu::Tracker& t = menu_tracker();
        // The menu is drawn after the copy so that an open popup covers the client pixels; -1
        // means no bar item is selected.
        menu::draw_bar(c, *m, f.width, t.active() ? t.bar_selected() : -1);
        if (t.active())
            t.draw(c);
    }
}

// Sleep on the stand-in: show what was drawn, then let the time pass on the host clock. Input
// that arrives meanwhile waits in the queue, as it would behind a busy program.
void sleep_on_host(DWORD ms) {
    Desktop& d = desktop();
    if (!d.host) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // Without this, pixels drawn just before a Sleep would stay unseen until the queue next runs
    // idle.
    flush_damage();
    // The cast comes before the multiplication so that the product is formed in host::Micros, not
    // in a 32-bit DWORD: 50 ms becomes 50000.
    const host::Micros deadline = d.host->now() + static_cast<host::Micros>(ms) * 1000;
    // wait can return before the deadline, so the clock is checked again each time round. Input is
    // only moved to `raw`; no window procedure runs during the sleep.
    while (d.host->now() < deadline) {
        d.host->wait(deadline);
        drain();
    }
}

// Takes the timer with the earliest due time and schedules its next tick before returning the
// message.
std::optional<MSG> due_timer() {
    const host::Micros t = now();
    auto it = std::min_element(desktop().timers.begin(), desktop().timers.end(),
                               [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (it == desktop().timers.end() || it->due > t)
        return std::nullopt;
    MSG m{it->hwnd, WM_TIMER, it->id, 0, static_cast<DWORD>(t / 1000), {}};
    // Counting from the old due time keeps the rhythm: due 1000, period 50, served at 1010 gives
    // 1050. Served at 5000, it gives 5000 instead, so a long delay leaves one tick due at once and
    // not a backlog.
    it->due = std::max(it->due + it->period, t);
    return m;
}

// The latest moment the host may block until: a key repeat or a timer, whichever is first.
host::Micros next_deadline() {
    host::Micros d = input::next_repeat();
    for (const Timer& tm : desktop().timers)
        d = std::min(d, tm.due);
    return d;
}

// The next message, if any is ready; with `wait`, blocks on the host until one is.
bool next_message(MSG& m, bool wait, bool remove) {
    Desktop& d = desktop();
    // `depth` counts the window procedures now running inside send, so a message loop nested in
    // one of them does not collect.
    if (d.depth == 0)
        collect_garbage();
    for (;;) {
        if (!d.posted.empty()) {
            m = d.posted.front();
            if (remove)
                d.posted.pop_front();
            return true;
        }
        // The quit flag is looked at only when `posted` is empty, so messages already posted are
        // still delivered before WM_QUIT.
        if (d.quit_pending) {
            m = MSG{nullptr,
                    WM_QUIT,
                    static_cast<WPARAM>(d.quit_code),
                    0,
                    static_cast<DWORD>(now() / 1000),
                    {}};
            if (remove)
                d.quit_pending = false;
            return true;
        }
        drain();
        while (!d.raw.empty()) {
            // Only neighbouring moves are merged: move, move, button, move yields the second move,
            // the button and the last move, so a click keeps its place among them.
            host::Event e = d.raw.front();
            d.raw.pop_front();
            // Of a run of pointer moves only the last one matters.
            if (e.type == host::Event::Type::MouseMove && !d.raw.empty() &&
                d.raw.front().type == host::Event::Type::MouseMove)
                continue;
            if (auto msg = input::translate(e)) {
                m = *msg;
                // The raw event is already used up, so a message that is only peeked at goes to
                // the front of `posted`, where the next call finds it first.
                if (!remove)
                    d.posted.push_front(m);
                return true;
            }
            if (!d.posted.empty() || d.quit_pending)
                break; // the event posted something (a menu command, a close request)
        }
        if (!d.posted.empty() || d.quit_pending)
            continue;
        // This point is reached with `raw` empty, so a key release waiting there is translated
        // before another repeat is produced.
        if (auto r = input::due_repeat(now())) {
            m = *r;
            if (!remove)
                d.posted.push_front(m);
            return true;
        }
        if (!d.posted.empty() || d.quit_pending)
            continue; // the repeat chose a command of an open menu
        if (auto t = due_timer()) {
            m = *t;
            return true;
        }
        // WM_PAINT is made on demand, not queued, and only when no message, input or timer is
        // ready.
        if (const HWND h = next_to_paint()) {
            m = MSG{h, WM_PAINT, 0, 0, static_cast<DWORD>(now() / 1000), {}};
            return true;
        }
        // The program has caught up, so its drawing is shown now, before the wait below can block.
        flush_damage();
        if (!wait || !d.host)
            return false;
        d.host->wait(next_deadline());
    }
}

} // namespace

// Without a host the clock stands at 0, so a timer set with a positive first delay does not come
// due.
host::Micros now() {
    return desktop().host ? desktop().host->now() : 0;
}

// Uses the host already held, else the current one, else opens a new one; width and height matter
// only in that last case. On failure neither the screen callback nor the sleep hook is installed.
bool connect_host(std::string_view title, int width, int height) {
    Desktop& d = desktop();
    if (!d.host) {
        d.host = host::current();
        if (!d.host)
            d.host = host::open(title, host::ScreenSize{width, height, 1.0});
        if (!d.host)
            return false;
    }
    d.host->set_title(title);
    d.host->set_screen(render);
    set_sleep_hook(sleep_on_host);
    d.host->damage();
    return true;
}

void damage() {
    if (desktop().host)
        desktop().host->damage();
}

// Calls the window procedure directly, past the queue. `w` is not read after the call, because the
// procedure may destroy its own window.
LRESULT send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = find(hwnd);
    if (!w || !w->cls || !w->cls->proc)
        return 0;
    const WNDPROC proc = w->cls->proc;
    ++desktop().depth;
    const LRESULT r = proc(hwnd, msg, wp, lp);
    --desktop().depth;
    return r;
}

// The handle is not checked here; if the window is gone by the time of dispatch, send finds
// nothing and returns 0.
void post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    desktop().posted.push_back(MSG{hwnd, msg, wp, lp, static_cast<DWORD>(now() / 1000), {}});
}

void set_timer(HWND hwnd, UINT_PTR id, int first_ms, int period_ms) {
    // Removing the old timer first makes a second call with the same window and id restart it
    // instead of adding another.
    kill_timer(hwnd, id);
    const host::Micros t = now();
    desktop().timers.push_back(
        {hwnd, id, t + first_ms * host::Micros{1000}, period_ms * host::Micros{1000}});
}

// An id of 0 removes all timers of the window.
void kill_timer(HWND hwnd, UINT_PTR id) {
    std::erase_if(desktop().timers,
                  [&](const Timer& t) { return t.hwnd == hwnd && (id == 0 || t.id == id); });
}

void set_capture(HWND hwnd) {
    desktop().capture = hwnd;
}
void release_capture() {
    desktop().capture = nullptr;
}
// The stored handle can outlive its window, so it is looked up on each call and reported as null
// once the window is gone.
HWND capture() {
    return find(desktop().capture) ? desktop().capture : nullptr;
}

void update_cursor(HWND under) {
    Desktop& d = desktop();
    const Window* w = find(under);
    const HCURSOR c = w && w->cls ? w->cls->cursor : nullptr;
    // cursor_known tells "nothing sent yet" from "null was sent", so the first call reaches the
    // host even for a null cursor. With no host nothing is recorded.
    if (!d.host || (d.cursor_known && c == d.cursor_shown))
        return;
    d.cursor_known = true;
    d.cursor_shown = c;
    d.host->set_cursor(cursor_image(c));
}

} // namespace win::user

using namespace win;
using namespace win::user;

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND, UINT, UINT) {
    if (!lpMsg)
        return FALSE;
    if (!next_message(*lpMsg, true, true)) {
        // No host and nothing to do: nothing can ever arrive, so the loop ends.
        *lpMsg = MSG{nullptr, WM_QUIT, 0, 0, 0, {}};
    }
    return lpMsg->message != WM_QUIT;
}

// Unlike GetMessageA, this returns TRUE for WM_QUIT too, so the caller has to look at the message
// itself.
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND, UINT, UINT, UINT wRemoveMsg) {
    if (!lpMsg)
        return FALSE;
    return next_message(*lpMsg, false, wRemoveMsg & PM_REMOVE) ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg)
        return FALSE;
    const auto ch = input::typed_char(*lpMsg);
    if (!ch)
        return FALSE;
    // next_message serves `posted` before new input, so the character arrives ahead of the next
    // key event.
    post(lpMsg->hwnd, lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR,
         static_cast<WPARAM>(*ch), lpMsg->lParam);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (!lpMsg || !lpMsg->hwnd)
        return 0;
    return send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return send(hWnd, Msg, wParam, lParam);
}

// Quitting is a flag, not a queue entry: two calls before it is fetched give one WM_QUIT, with the
// later exit code.
VOID WINAPI PostQuitMessage(int nExitCode) {
    desktop().quit_pending = true;
    desktop().quit_code = nExitCode;
}
