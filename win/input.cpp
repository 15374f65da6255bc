/*
 * Turns the host's key and pointer events into window messages. translate() passes each event to
 * key() or pointer(), which first record what is held in the desktop's HeldInput, then let an
 * active menu take the event, and otherwise address a message to a window. Key repeats do not come
 * from the host: due_repeat() keeps its own schedule and sends made-up key-downs through key().
 * typed_char() later derives a character from a finished key-down message, using the Shift state
 * at the time of that call.
 */
#include "win/input.h"

#include <algorithm>

#include "win/desktop.h"
#include "win/metrics.h"
#include "win/user.h"

namespace win::input {
namespace {

using host::Event;
using host::Key;
using namespace win::user;

HeldInput& held_input() {
    return desktop().held;
}

struct Hit {
    HWND hwnd = nullptr;
    int code = HTNOWHERE;
    // Filled in for HTCLIENT; for the other codes it stays (0, 0), and pointer() sends surface
    // coordinates instead.
    POINT client{};
};

// The window under surface point (x, y): the deepest visible child whose window contains it,
// with the hit-test code of the part (client area, caption, close box, border).
Hit hit_test(Window& top, int x, int y) {
    Window* w = &top;
    for (bool descended = true; descended;) {
        descended = false;
        // The first child in list order that contains the point wins, so the order of children
        // decides between overlapping siblings.
        for (HWND k : w->children) {
            Window* c = find(k);
            if (!c || !c->visible || !inside(window_on_surface(*c), x, y))
                continue;
            // Inside the window but outside its visible client area means a frame part. The close
            // box is tested before the caption, so where the two overlap the box wins.
            if (!inside(visible_client(*c), x, y)) {
                const RECT win = window_on_surface(*c);
                const int wx = x - win.left, wy = y - win.top;
                int code = HTBORDER;
                if (const auto box = close_box(*c); box && inside(*box, wx, wy))
                    code = HTCLOSE;
                else if (const auto cap = caption_rect(*c); cap && inside(*cap, wx, wy))
                    code = HTCAPTION;
                return {k, code, {}};
            }
            // The search goes one level down: the break leaves the old siblings, and the outer
            // loop starts again with the children of c. It ends when no child contains the point.
            w = c;
            descended = true;
            break;
        }
    }
    const POINT o = client_origin(*w);
    return {w->hwnd, HTCLIENT, {x - o.x, y - o.y}};
}

// Clicking a window gives it the keys; a click on static text gives them to its dialog.
HWND focus_target(HWND h) {
    Window* w = find(h);
    while (w && w->kind == Kind::Static && w->parent)
        w = find(w->parent);
    return w ? w->hwnd : nullptr;
}

// pointer() records the button before this is read, so a button-down message includes its own
// button and a button-up message does not.
WPARAM mouse_flags() {
    return (held_input().left ? MK_LBUTTON : 0) | (held_input().right ? MK_RBUTTON : 0) |
           (shift_down() ? MK_SHIFT : 0) |
           (held_input().ctrl_l || held_input().ctrl_r ? MK_CONTROL : 0);
}

// Event times are in microseconds and message times in milliseconds: 2,500,000 becomes 2500.
MSG make(HWND h, UINT msg, WPARAM wp, LPARAM lp, const Event& e) {
    return MSG{h, msg, wp, lp, static_cast<DWORD>(e.time / 1000), {e.x, e.y}};
}

// `count`: the repeat count of a key-down message.
std::optional<MSG> key(const Event& e, Window& top, unsigned count = 1) {
    // Modifiers are recorded before any return below, so they stay right even when a menu swallows
    // the key.
    const bool down = e.type == Event::Type::KeyDown;
    switch (e.key) {
    case Key::LShift:
        held_input().shift_l = down;
        break;
    case Key::RShift:
        held_input().shift_r = down;
        break;
    case Key::LCtrl:
        held_input().ctrl_l = down;
        break;
    case Key::RCtrl:
        held_input().ctrl_r = down;
        break;
    case Key::LAlt:
        held_input().alt_l = down;
        break;
    case Key::RAlt:
        held_input().alt_r = down;
        break;
    default:
        break;
    }
    const int vk = virtual_key(e.key);
    // Any other key pressed while Alt is down, one without a virtual key too (the host's own
    // Alt+Enter), keeps the Alt release from opening the menu.
    if (down && !e.repeat)
        held_input().alt_clean = vk == VK_MENU;
    // The key pressed last repeats, and none once it is released.
    auto& repeat = held_input().repeat;
    // Hold A, then press B: B repeats, and releasing A changes nothing. Releasing B stops the
    // repeat even if A is still down. A key without a virtual key also ends the repeat of the one
    // before it.
    if (down && !e.repeat)
        repeat = vk ? std::optional(HeldInput::Repeat{e.key, e.time + metrics::kKeyRepeatDelayUs})
                    : std::nullopt;
    else if (!down && repeat && repeat->key == e.key)
        repeat.reset();
    if (vk == 0)
        return std::nullopt;
    if (menu_tracker().active()) {
        if (down) {
            // Pressing Alt set the flag just above. Clearing it here keeps the release of an Alt
            // pressed in the menu from opening the menu again.
            held_input().alt_clean = false;
            const HWND owner = menu_owner();
            if (const auto cmd = menu_tracker().key(vk))
                post(owner, WM_COMMAND, *cmd, 0);
            damage();
        }
        return std::nullopt;
    }
    // The focus may name a window that no longer exists; the top-level window gets the key then.
    const HWND target = find(focus()) ? focus() : top.hwnd;
    const bool alt = held_input().alt_l || held_input().alt_r;
    // When the last Alt is released, alt is already false, so the test for VK_MENU is what still
    // makes this a WM_SYSKEYUP, the message that opens the menu.
    const bool sys = alt || vk == VK_MENU || vk == VK_F10;
    const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Low 16 bits hold the repeat count, bit 29 Alt, bit 30 that the key was down before, bit 31 a
    // release. A first Alt+F4 press gives 0x20000001, and a plain release 0xC0000001.
    const auto lp =
        static_cast<LPARAM>((down ? std::min(count, 0xFFFFu) : 1u) | (alt ? 1u << 29 : 0u) |
                            (e.repeat || !down ? 1u << 30 : 0u) | (!down ? 1u << 31 : 0u));
    return make(target, msg, static_cast<WPARAM>(vk), lp, e);
}

// A host may report any pointer position. Held within +-2^30, far beyond any window, the
// offsets taken from it cannot overflow; the messages carry the low 16 bits of the client
// position, as on Win32.
int held(int v) {
    return std::clamp(v, -(1 << 30), 1 << 30);
}

// The first taker in this order gets the event: an active menu, a caption drag or held close box,
// the capture window, the menu bar, then the window under the pointer. No message is returned when
// the event was used up on the way.
std::optional<MSG> pointer(const Event& e, Window& top) {
    const bool is_down = e.type == Event::Type::MouseDown, is_up = e.type == Event::Type::MouseUp;
    const bool left = e.button == host::Button::Left, right = e.button == host::Button::Right;
    if (is_down || is_up) {
        if (left)
            held_input().left = is_down;
        else if (right)
            held_input().right = is_down;
        else
            return std::nullopt;
    }
    const int bar = top.menu ? metrics::kMenuBar : 0;
    const int fx = held(e.x), fy = held(e.y); // frame position
    // Frame coordinates start at the top of the menu bar, surface coordinates below it. If the bar
    // were 20 pixels high, frame y 25 would be surface y 5, and frame y 8 would be -12, on the
    // bar.
    const int sx = fx, sy = fy - bar;

    if (menu_tracker().active()) {
        menu::Tracker& t = menu_tracker();
        const HWND owner = menu_owner();
        // The tracker works in frame coordinates and follows the left button. Pressing the right
        // button cancels the menu; releasing it does nothing.
        std::optional<UINT> cmd;
        if (e.type == Event::Type::MouseMove)
            cmd = t.mouse_move(fx, fy);
        else if (left)
            cmd = is_down ? t.mouse_down(fx, fy) : t.mouse_up(fx, fy);
        else if (is_down)
            t.cancel();
        if (cmd)
            post(owner, WM_COMMAND, *cmd, 0);
        update_cursor(nullptr);
        damage();
        return std::nullopt;
    }
    if (track_nonclient(e.type, sx, sy))
        return std::nullopt;

    UINT msg = WM_MOUSEMOVE;
    if (is_down)
        msg = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    else if (is_up)
        msg = left ? WM_LBUTTONUP : WM_RBUTTONUP;

    // The capture window gets moves and buttons wherever the pointer is, with no hit test and no
    // change of focus. Its client coordinates can be negative.
    if (Window* c = find(capture())) {
        const POINT o = client_origin(*c);
        return make(c->hwnd, msg, mouse_flags(), MAKELPARAM(sx - o.x, sy - o.y), e);
    }
    // Without a capture the pointer reaches only the window under it. Beyond the screen's
    // edges lie the frame, which the desktop draws, and other programs' windows: nothing of
    // this program is there to receive a message, even while a button is held.
    const Surface* s = top.surface.get();
    // The top edge is tested with fy, since sy is negative on the menu bar and the bar is handled
    // next.
    if (!s || fx < 0 || fy < 0 || fx >= s->width() || sy >= s->height()) {
        update_cursor(nullptr);
        return std::nullopt;
    }
    if (sy < 0) {
        update_cursor(nullptr);
        if (is_down && left)
            return make(top.hwnd, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(fx, fy), e);
        return std::nullopt;
    }
    const Hit h = hit_test(top, sx, sy);
    update_cursor(h.code == HTCLIENT ? h.hwnd : nullptr);
    if (h.code != HTCLIENT) {
        if (is_down && left) {
            // A press on a child's caption, border or close box moves the focus too, just as one
            // in its client area does.
            set_focus(focus_target(h.hwnd));
            return make(h.hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(h.code), MAKELPARAM(sx, sy),
                        e);
        }
        return std::nullopt;
    }
    if (is_down)
        set_focus(focus_target(h.hwnd));
    // The handle is looked up again after the focus change, so a window gone by now gets no
    // message.
    if (!find(h.hwnd))
        return std::nullopt;
    return make(h.hwnd, msg, mouse_flags(), MAKELPARAM(h.client.x, h.client.y), e);
}

} // namespace

// The ranges rely on the host numbering its letters, digits and function keys in sequence: F4 is
// VK_F1 + 3. Left and right modifiers share one code, which is why HeldInput goes by the host key.
// 0 means no virtual key.
int virtual_key(Key k) {
    const auto n = static_cast<int>(k);
    if (k >= Key::A && k <= Key::Z)
        return 'A' + (n - static_cast<int>(Key::A));
    if (k >= Key::D0 && k <= Key::D9)
        return '0' + (n - static_cast<int>(Key::D0));
    if (k >= Key::F1 && k <= Key::F12)
        return VK_F1 + (n - static_cast<int>(Key::F1));
    if (k >= Key::KP0 && k <= Key::KP9)
        return VK_NUMPAD0 + (n - static_cast<int>(Key::KP0));
    switch (k) {
    case Key::Escape:
        return VK_ESCAPE;
    case Key::Enter:
    case Key::KPEnter:
        return VK_RETURN;
    case Key::Backspace:
        return VK_BACK;
    case Key::Tab:
        return VK_TAB;
    case Key::Space:
        return VK_SPACE;
    case Key::Left:
        return VK_LEFT;
    case Key::Right:
        return VK_RIGHT;
    case Key::Up:
        return VK_UP;
    case Key::Down:
        return VK_DOWN;
    case Key::Home:
        return VK_HOME;
    case Key::End:
        return VK_END;
    case Key::PageUp:
        return VK_PRIOR;
    case Key::PageDown:
        return VK_NEXT;
    case Key::Insert:
        return VK_INSERT;
    case Key::Delete:
        return VK_DELETE;
    case Key::KPPeriod:
        return VK_DECIMAL;
    case Key::KPPlus:
        return VK_ADD;
    case Key::KPMinus:
        return VK_SUBTRACT;
    case Key::KPMultiply:
        return VK_MULTIPLY;
    case Key::KPDivide:
        return VK_DIVIDE;
    case Key::LShift:
    case Key::RShift:
        return VK_SHIFT;
    case Key::LCtrl:
    case Key::RCtrl:
        return VK_CONTROL;
    case Key::LAlt:
    case Key::RAlt:
        return VK_MENU;
    case Key::Minus:
        return VK_OEM_MINUS;
    case Key::Equals:
        return VK_OEM_PLUS;
    case Key::LeftBracket:
        return VK_OEM_4;
    case Key::RightBracket:
        return VK_OEM_6;
    case Key::Semicolon:
        return VK_OEM_1;
    case Key::Apostrophe:
        return VK_OEM_7;
    case Key::Grave:
        return VK_OEM_3;
    case Key::Backslash:
        return VK_OEM_5;
    case Key::Comma:
        return VK_OEM_COMMA;
    case Key::Period:
        return VK_OEM_PERIOD;
    case Key::Slash:
        return VK_OEM_2;
    default:
        return 0;
    }
}

std::optional<char> typed_char(const MSG& m) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)
        return std::nullopt;
    const int vk = static_cast<int>(m.wParam);
    // Letter codes are the capitals, so adding 32 gives the small letter: 65 becomes 97. With Alt
    // the letter is small whatever Shift says, and Shift does not change digits.
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char>(shift_down() && m.message == WM_KEYDOWN ? vk : vk + 32);
    if (vk >= '0' && vk <= '9')
        return static_cast<char>(vk);
    // Together with Alt, only letters and digits yield a character.
    if (m.message == WM_SYSKEYDOWN)
        return std::nullopt;
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_ESCAPE:
        return '\x1B';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    default:
        return std::nullopt;
    }
}

bool alt_alone() {
    return held_input().alt_clean;
}
bool shift_down() {
    return held_input().shift_l || held_input().shift_r;
}

std::optional<MSG> translate(const host::Event& e) {
    Window* top = screen_window();
    if (!top)
        return std::nullopt;
    switch (e.type) {
    case Event::Type::KeyDown:
        // The host's own repeats are dropped; with those of due_repeat() added, a held key would
        // repeat twice over.
        if (e.repeat)
            return std::nullopt;
        return key(e, *top);
    case Event::Type::KeyUp:
        return key(e, *top);
    case Event::Type::MouseMove:
    case Event::Type::MouseDown:
    case Event::Type::MouseUp:
        return pointer(e, *top);
    case Event::Type::Close:
        // Closing the host window takes the same SC_CLOSE path as Alt+F4, but through the queue.
        post(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return std::nullopt;
    case Event::Type::Text:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<MSG> due_repeat(host::Micros now) {
    auto& repeat = held_input().repeat;
    Window* top = screen_window();
    if (!repeat || !top || now < repeat->next)
        return std::nullopt;
    // Periods missed since the last call are merged into one message with a count. With next at
    // 100, a period of 30 and now at 165, due is 65 / 30 + 1 = 3 and next becomes 190, past now.
    const host::Micros due = (now - repeat->next) / metrics::kKeyRepeatPeriodUs + 1;
    repeat->next += due * metrics::kKeyRepeatPeriodUs;
    Event e;
    e.type = Event::Type::KeyDown;
    e.key = repeat->key;
    // Marked as a repeat, the event does not make key() start the initial delay afresh.
    e.repeat = true;
    e.time = now;
    return key(e, *top, static_cast<unsigned>(std::min<host::Micros>(due, 0xFFFF)));
}

host::Micros next_repeat() {
    const auto& repeat = held_input().repeat;
    // kForever stands for no key repeating.
    return repeat ? repeat->next : host::kForever;
}

} // namespace win::input
