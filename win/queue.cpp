// The message queue: posted messages, input from the host turned into window messages, timers
// and paint requests; the link to the host (presenting the screen, pacing Sleep).
#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "win/canvas.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/metrics.h"
#include "win/sleep.h"
#include "win/user.h"

namespace win::user {
namespace {

using namespace win::metrics;

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    host::Micros due, period;
};

host::Host* g_host = nullptr;
std::deque<MSG> posted;
std::deque<host::Event> raw; // host events not yet turned into messages
std::vector<Timer> timers;
bool quit_pending = false;
int quit_code = 0;
int depth = 0; // window procedures running
HWND capture_hwnd = nullptr;

// Moves everything the host has into `raw`.
void drain() {
    if (!g_host)
        return;
    while (auto e = g_host->poll())
        raw.push_back(*e);
}

// Tells the host about pixels the program drew since the last time.
void flush_damage() {
    if (!g_host)
        return;
    if (Window* top = screen_window(); top && top->surface && top->surface->take_damage())
        g_host->damage();
}

void render(host::Frame& f) {
    Window* top = screen_window();
    if (!top || !top->surface) {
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
    f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
    std::copy(s.pixels().begin(), s.pixels().end(),
              f.pixels.begin() + static_cast<std::ptrdiff_t>(bar) * f.width);
    if (const menu::Menu* m = menu::find(top->menu)) {
        BufferCanvas c(f.pixels, f.width, f.height);
        const menu::Tracker& t = menu_tracker();
        menu::draw_bar(c, *m, f.width, t.active() ? t.bar_selected() : -1);
        if (t.active())
            t.draw(c);
    }
}

// Sleep on the stand-in: show what was drawn, then let the time pass on the host clock. Input
// that arrives meanwhile waits in the queue, as it would behind a busy program.
void sleep_on_host(DWORD ms) {
    if (!g_host) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    flush_damage();
    const host::Micros deadline = g_host->now() + static_cast<host::Micros>(ms) * 1000;
    while (g_host->now() < deadline) {
        g_host->wait(deadline);
        drain();
    }
}

std::optional<MSG> due_timer() {
    const host::Micros t = now();
    auto it = std::min_element(timers.begin(), timers.end(),
                               [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (it == timers.end() || it->due > t)
        return std::nullopt;
    MSG m{it->hwnd, WM_TIMER, it->id, 0, static_cast<DWORD>(t / 1000), {}};
    it->due = std::max(it->due + it->period, t);
    return m;
}

host::Micros next_deadline() {
    host::Micros d = host::kForever;
    for (const Timer& tm : timers)
        d = std::min(d, tm.due);
    return d;
}

// The next message, if any is ready; with `wait`, blocks on the host until one is.
bool next_message(MSG& m, bool wait, bool remove) {
    if (depth == 0)
        collect_garbage();
    for (;;) {
        if (!posted.empty()) {
            m = posted.front();
            if (remove)
                posted.pop_front();
            return true;
        }
        if (quit_pending) {
            m = MSG{nullptr,
                    WM_QUIT,
                    static_cast<WPARAM>(quit_code),
                    0,
                    static_cast<DWORD>(now() / 1000),
                    {}};
            if (remove)
                quit_pending = false;
            return true;
        }
        drain();
        while (!raw.empty()) {
            host::Event e = raw.front();
            raw.pop_front();
            // Of a run of pointer moves only the last one matters.
            if (e.type == host::Event::Type::MouseMove && !raw.empty() &&
                raw.front().type == host::Event::Type::MouseMove)
                continue;
            if (auto msg = input::translate(e)) {
                m = *msg;
                if (!remove)
                    posted.push_front(m);
                return true;
            }
            if (!posted.empty() || quit_pending)
                break; // the event posted something (a menu command, a close request)
        }
        if (!posted.empty() || quit_pending)
            continue;
        if (auto t = due_timer()) {
            m = *t;
            return true;
        }
        if (const HWND h = next_to_paint()) {
            m = MSG{h, WM_PAINT, 0, 0, static_cast<DWORD>(now() / 1000), {}};
            return true;
        }
        flush_damage();
        if (!wait || !g_host)
            return false;
        g_host->wait(next_deadline());
    }
}

} // namespace

host::Micros now() {
    return g_host ? g_host->now() : 0;
}

bool connect_host(std::string_view title, int width, int height) {
    if (!g_host) {
        g_host = host::current();
        if (!g_host)
            g_host = host::open(title, host::ScreenSize{width, height, 1.0});
        if (!g_host)
            return false;
    }
    g_host->set_title(title);
    g_host->set_screen(render);
    set_sleep_hook(sleep_on_host);
    g_host->damage();
    return true;
}

void damage() {
    if (g_host)
        g_host->damage();
}

LRESULT send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = find(hwnd);
    if (!w || !w->cls || !w->cls->proc)
        return 0;
    const WNDPROC proc = w->cls->proc;
    ++depth;
    const LRESULT r = proc(hwnd, msg, wp, lp);
    --depth;
    return r;
}

void post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    posted.push_back(MSG{hwnd, msg, wp, lp, static_cast<DWORD>(now() / 1000), {}});
}

void set_timer(HWND hwnd, UINT_PTR id, int first_ms, int period_ms) {
    kill_timer(hwnd, id);
    const host::Micros t = now();
    timers.push_back({hwnd, id, t + first_ms * host::Micros{1000}, period_ms * host::Micros{1000}});
}

void kill_timer(HWND hwnd, UINT_PTR id) {
    std::erase_if(timers,
                  [&](const Timer& t) { return t.hwnd == hwnd && (id == 0 || t.id == id); });
}

void set_capture(HWND hwnd) {
    capture_hwnd = hwnd;
}
void release_capture() {
    capture_hwnd = nullptr;
}
HWND capture() {
    return find(capture_hwnd) ? capture_hwnd : nullptr;
}

void update_cursor(HWND under) {
    static HCURSOR shown = nullptr;
    static bool first = true;
    const Window* w = find(under);
    const HCURSOR c = w && w->cls ? w->cls->cursor : nullptr;
    if (!g_host || (!first && c == shown))
        return;
    first = false;
    shown = c;
    g_host->set_cursor(cursor_image(c));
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

VOID WINAPI PostQuitMessage(int nExitCode) {
    quit_pending = true;
    quit_code = nExitCode;
}
