// shapeloom under a million random messages: the real program (its WinMain, message loop,
// window and dialog procedures) on the Win32 stand-in over the manual host, fed by a user of
// this test that plays an endless, seeded stream of input, with the program's invariants checked
// after every message and the heap read at intervals.
//
// The input: pointer moves to any 16-bit position (in and around the window, on the menu bar,
// on the colour dialog's bars, caption and close box, and anywhere from -32768 to 65535, which
// the window reads as negative or beyond its edge), left and right presses and releases, Shift
// held, F2, F3, F4, Enter, Escape and other keys, the menu by Alt and its letters, menu commands
// 1 to 5, 9, 101, 8 and random numbers posted to the window, scroll requests posted to the open
// dialog as its bars report them, runs of clicks, and messages of random numbers and parameters
// posted to the main window, the dialog and its controls. Now and then the user enters two
// polygons of about the same count and plays the morph. Exit (command 6, also when the menu
// chooses it) and other requests to end the program are kept out until the very end, when Exit
// ends the run. Play's pauses pass on the host's virtual clock.
//
// The program's own message loop calls GetMessageA, which this test wraps at link time: the
// wrapper checks the state each message left behind before the loop fetches the next, and
// counts the messages. The colour dialog's SetScrollPos is wrapped too, to read the stored
// value of a bar as each scroll event begins.
//
// The sanitizer build (unoptimised) spends about fifteen times longer on a message: a million
// would take some ten minutes, so it plays the first 100000 messages of the same run (about
// 40 s), and the release build the full million (about 35 s). SHAPELOOM_SOAK_SEED and
// SHAPELOOM_SOAK_MESSAGES choose another run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "draw/epolygon.h"
#include "heap.h"
#include "draw/raster.h"
#include "draw/shapeloom.h"
#include "host/manual/manual_host.h"
#include "win/dc.h"
#include "win/metrics.h"
#include "win/user.h"
#include "windows.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr long kMessages = 100'000;
#else
constexpr long kMessages = 1'000'000;
#endif

extern "C" {
BOOL WINAPI __real_GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL WINAPI __wrap_GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
int WINAPI __real_SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int WINAPI __wrap_SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
}

namespace {

constexpr std::uint32_t kSeed = 20240611;
constexpr int kBar = win::metrics::kMenuBar;
constexpr int kClientWidth = 692, kClientHeight = 434;
constexpr UINT kBars[] = {106, 107, 108};

long env_number(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 0) : fallback;
}

// One input of the stream, kept for the report of a failure.
struct Action {
    enum Kind : std::uint8_t {
        Move,
        LeftDown,
        LeftUp,
        RightDown,
        RightUp,
        ShiftRelease,
        ShiftToggle,
        CtrlToggle,
        Key,
        HeldKey,
        AltMenu,
        Command,
        Scroll,
        Posted,
        Click,
        Idle
    } kind = Idle;
    int x = 0, y = 0;           // pointer position (frame pixels) after the action
    std::uint64_t a = 0, b = 0; // key, command, message and parameters
    host::Micros time = 0;
};

const char* kind_name(Action::Kind k) {
    static const char* const names[] = {"move",     "left down",     "left up",      "right down",
                                        "right up", "shift release", "shift toggle", "ctrl toggle",
                                        "key",      "held key",      "alt menu",     "command",
                                        "scroll",   "posted",        "click",        "idle"};
    return names[k];
}

// A user who never stops, on the manual host: each wait at or after the time of the next input
// performs it (events for the stand-in's queue, or a message posted as a program elsewhere
// would) and draws the gap to the one after. Time passes only in waits, as on the script host,
// so Play's pauses and the scroll bars' auto-repeat run on this clock.
class RandomUser {
public:
    // After `max_inputs` the user chooses Exit in any case, so that a run ends even when its
    // messages are not counted.
    RandomUser(host::ManualHost& host, std::uint32_t seed, long max_inputs)
        : host_(host), random_(seed), max_inputs_(max_inputs) {
        host_.on_idle([this](host::Micros deadline) {
            if (next_ > deadline)
                return false;
            host_.advance_to(next_);
            act();
            next_ = host_.now() + gap();
            return true;
        });
    }
    ~RandomUser() { host_.on_idle({}); }
    RandomUser(const RandomUser&) = delete;
    RandomUser& operator=(const RandomUser&) = delete;

    // From now on the user chooses Exit, once.
    void finish() { finishing_ = true; }
    bool exit_posted() const { return exit_posted_; }
    // The latest inputs, oldest first.
    std::vector<Action> recent() const {
        std::vector<Action> out;
        const auto kept =
            static_cast<std::size_t>(std::min<long>(actions, static_cast<long>(recent_.size())));
        for (std::size_t i = recent_.size() - kept; i < recent_.size(); ++i)
            out.push_back(recent_[(recent_next_ + i) % recent_.size()]);
        return out;
    }

    long actions = 0;

private:
    int draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    std::uint64_t bits() { return std::uniform_int_distribution<std::uint64_t>()(random_); }

    host::Micros gap() {
        const int r = draw(100);
        const int ms = r < 60   ? draw(30)
                       : r < 90 ? between(30, 200)
                       : r < 98 ? between(200, 1000)
                                : between(1000, 5000);
        return host::Micros{1000} * ms;
    }

    void pointer(host::Event::Type type, host::Button button = host::Button::Left) {
        host_.queue({.type = type, .button = button, .x = px_, .y = py_, .time = host_.now()});
    }
    void key(host::Key k, host::Event::Type type, bool repeat = false) {
        host_.queue({.type = type, .key = k, .repeat = repeat, .time = host_.now()});
    }
    void tap(host::Key k) {
        key(k, host::Event::Type::KeyDown);
        key(k, host::Event::Type::KeyUp);
    }
    void move_to(POINT p) {
        px_ = p.x;
        py_ = p.y;
        pointer(host::Event::Type::MouseMove);
    }

    static win::user::Window* window(HWND h) { return win::user::find(h); }

    // A point of a window, in frame pixels, or none.
    std::optional<POINT> in_window(HWND h) {
        const win::user::Window* w = window(h);
        if (!w)
            return std::nullopt;
        const RECT r = win::user::window_on_surface(*w);
        if (r.right <= r.left || r.bottom <= r.top)
            return std::nullopt;
        return POINT{between(r.left, r.right - 1), kBar + between(r.top, r.bottom - 1)};
    }

    // A point on one of the colour dialog's parts: a bar's arrows, trough or thumb, the
    // caption, the close box, or anywhere on it.
    std::optional<POINT> on_dialog() {
        const win::user::Window* d = window(hwndFindDialog);
        if (!d)
            return std::nullopt;
        const int r = draw(20);
        if (r < 14) {
            const HWND bar = GetDlgItem(hwndFindDialog, static_cast<int>(kBars[draw(3)]));
            const win::user::Window* b = window(bar);
            if (!b)
                return in_window(hwndFindDialog);
            const RECT on = win::user::window_on_surface(*b);
            const win::ScrollBar::Layout l = b->bar.layout();
            int along = draw(std::max(l.length, 1));
            if (r < 7 && l.thumb_len) // the thumb, which drags
                along = l.thumb_begin + draw(l.thumb_len);
            return POINT{on.left + along, kBar + on.top + draw(std::max(l.breadth, 1))};
        }
        const RECT win = win::user::window_on_surface(*d);
        if (r < 17) {
            if (const auto cap = win::user::caption_rect(*d))
                return POINT{win.left + between(cap->left, cap->right - 1),
                             kBar + win.top + between(cap->top, cap->bottom - 1)};
        } else if (r < 19) {
            if (const auto box = win::user::close_box(*d))
                return POINT{win.left + between(box->left, box->right - 1),
                             kBar + win.top + between(box->top, box->bottom - 1)};
        }
        return in_window(hwndFindDialog);
    }

    int any_int() {
        const int r = draw(3);
        return r == 0   ? INT_MIN + draw(32)
               : r == 1 ? INT_MAX - draw(32)
                        : between(INT_MIN, INT_MAX);
    }

    // Where the pointer goes next.
    POINT pick() {
        const int r = draw(100);
        if (r < 45) {
            const auto near = [&](int v) {
                return static_cast<int>(std::clamp<long long>(
                    static_cast<long long>(v) + between(-24, 24), INT_MIN, INT_MAX));
            };
            return {near(px_), near(py_)};
        }
        if (r < 65)
            return {draw(kClientWidth), draw(kBar + kClientHeight)};
        if (r < 82)
            if (const auto p = on_dialog())
                return *p;
        if (r < 88)
            return {draw(200), draw(kBar + 160)}; // the menu bar and its popups
        if (r < 96)
            return {between(-64, kClientWidth + 64), between(-64, kBar + kClientHeight + 64)};
        if (draw(50) == 0) // a host may report any position at all, the extremes included
            return {any_int(), any_int()};
        return {between(-32768, 65535), between(-32768, 65535)};
    }

    // Any key but Alt+F4's: keys the program has no use for, the dialog's bar keys, letters,
    // digits, function keys, the keypad.
    host::Key other_key() {
        using host::Key;
        static constexpr Key keys[] = {
            Key::Left,   Key::Right,   Key::Up,     Key::Down,  Key::PageUp,    Key::PageDown,
            Key::Home,   Key::End,     Key::Tab,    Key::Space, Key::Backspace, Key::Insert,
            Key::Delete, Key::F1,      Key::F5,     Key::F6,    Key::F7,        Key::F8,
            Key::F9,     Key::F10,     Key::F11,    Key::F12,   Key::KP0,       Key::KP5,
            Key::KP9,    Key::KPEnter, Key::KPPlus, Key::A,     Key::D,         Key::E,
            Key::H,      Key::L,       Key::O,      Key::P,     Key::X,         Key::Z,
            Key::D1,     Key::D2,      Key::D9,     Key::Minus, Key::Comma,     Key::Unknown};
        return keys[draw(static_cast<int>(std::size(keys)))];
    }

    HWND stale_or_made_up() {
        if (!stale_.empty() && draw(4))
            return stale_[static_cast<std::size_t>(draw(static_cast<int>(stale_.size())))];
        return reinterpret_cast<HWND>(static_cast<UINT_PTR>(draw(4) ? bits() : draw(0x20000)));
    }

    // The target of a posted message: the main window, the dialog, one of its controls, or a
    // window that no longer exists.
    HWND target() {
        const int r = draw(20);
        if (r < 10 || (!hwndFindDialog && r < 18))
            return hwndGraphic;
        if (r < 14)
            return hwndFindDialog;
        if (r < 18) {
            const win::user::Window* d = window(hwndFindDialog);
            if (d && !d->children.empty())
                return d->children[static_cast<std::size_t>(
                    draw(static_cast<int>(d->children.size())))];
            return hwndFindDialog;
        }
        return stale_or_made_up();
    }

    // A message of random number and parameters, except those that end the program or would
    // move a colour value where no bar can: WM_DESTROY, WM_CLOSE and SC_CLOSE of the main
    // window, WM_QUIT, Alt+F4, Exit, and WM_HSCROLL (posted below as the bars send it).
    void post_random(Action& a) {
        static constexpr UINT known[] = {
            WM_NULL,       WM_CREATE,     WM_DESTROY,     WM_MOVE,       WM_SIZE,
            WM_ACTIVATE,   WM_SETFOCUS,   WM_KILLFOCUS,   WM_PAINT,      WM_CLOSE,
            WM_ERASEBKGND, WM_SHOWWINDOW, WM_SETCURSOR,   WM_NCDESTROY,  WM_NCLBUTTONDOWN,
            WM_KEYDOWN,    WM_KEYUP,      WM_CHAR,        WM_SYSKEYDOWN, WM_SYSKEYUP,
            WM_SYSCHAR,    WM_INITDIALOG, WM_COMMAND,     WM_SYSCOMMAND, WM_TIMER,
            WM_VSCROLL,    WM_MOUSEMOVE,  WM_LBUTTONDOWN, WM_LBUTTONUP,  WM_RBUTTONDOWN,
            WM_RBUTTONUP,  WM_USER};
        const HWND h = target();
        UINT msg =
            draw(4) ? known[draw(static_cast<int>(std::size(known)))] : static_cast<UINT>(bits());
        if (msg == WM_USER)
            msg += static_cast<UINT>(draw(0x8000));
        static constexpr WPARAM small[] = {0,
                                           1,
                                           2,
                                           6,
                                           9,
                                           MK_SHIFT,
                                           MK_LBUTTON | MK_SHIFT,
                                           0x71,
                                           0x72,
                                           0x73,
                                           0x0D,
                                           0x1B,
                                           HTMENU,
                                           HTCAPTION,
                                           HTCLOSE,
                                           HTCLIENT,
                                           SC_KEYMENU,
                                           SC_MOUSEMENU,
                                           SC_MOVE};
        WPARAM wp = draw(2) ? small[draw(static_cast<int>(std::size(small)))]
                            : static_cast<WPARAM>(bits() >> draw(64));
        const LPARAM lp =
            draw(2) ? MAKELPARAM(bits(), bits()) : static_cast<LPARAM>(bits() >> draw(64));
        const bool main = h == hwndGraphic;
        if (msg == WM_QUIT || msg == WM_HSCROLL || (main && (msg == WM_DESTROY || msg == WM_CLOSE)))
            msg = WM_NULL;
        if ((msg == WM_SYSCOMMAND && main && (wp & 0xFFF0) == SC_CLOSE) ||
            (msg == WM_COMMAND && main && wp == 6))
            wp = 0;
        if ((msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) && wp == VK_F4)
            wp = VK_F3;
        win::user::post(h, msg, wp, lp);
        a.a = msg;
        a.b = wp;
    }

    // A scroll request as a bar reports it: from one of the three bars (now and then from a
    // window that is none), any request code, a thumb position within the bars' range.
    void post_scroll(Action& a) {
        HWND from = GetDlgItem(hwndFindDialog, static_cast<int>(kBars[draw(3)]));
        if (draw(10) == 0)
            from = draw(2) ? hwndFindDialog : stale_or_made_up();
        const int code = draw(10) ? draw(10) : draw(0x10000);
        const int pos =
            code == SB_THUMBPOSITION || code == SB_THUMBTRACK ? between(1, 256) : draw(0x10000);
        win::user::post(hwndFindDialog, WM_HSCROLL, MAKEWPARAM(code, pos),
                        reinterpret_cast<LPARAM>(from));
        a.a = static_cast<std::uint64_t>(code);
        a.b = static_cast<std::uint64_t>(pos);
    }

    void post_command(Action& a) {
        static constexpr WPARAM commands[] = {1, 1, 1, 2, 2, 2, 3,   3,   3,   4,
                                              4, 4, 5, 5, 5, 9, 101, 101, 101, 8};
        WPARAM cmd = draw(25) ? commands[draw(static_cast<int>(std::size(commands)))]
                              : static_cast<WPARAM>(bits() >> draw(64));
        if (cmd == 6)
            cmd = 8;
        win::user::post(hwndGraphic, WM_COMMAND, cmd, 0);
        a.a = cmd;
    }

    // Alt alone, F10, or Alt with a letter (the menu's or another): the menu by the keyboard,
    // and the keys that follow it then walk the menu.
    void alt_menu(Action& a) {
        using host::Key;
        static constexpr Key letters[] = {Key::D, Key::O, Key::H, Key::D, Key::L,
                                          Key::C, Key::P, Key::E, Key::Q, Key::D1};
        const int r = draw(4);
        if (r == 0) {
            tap(Key::LAlt);
        } else if (r == 1) {
            tap(Key::F10);
        } else {
            const Key k = letters[draw(static_cast<int>(std::size(letters)))];
            key(Key::LAlt, host::Event::Type::KeyDown);
            tap(k);
            key(Key::LAlt, host::Event::Type::KeyUp);
            a.a = static_cast<std::uint64_t>(k);
        }
    }

    // A point of the client area that the dialog does not cover.
    POINT on_drawing() {
        const win::user::Window* d = window(hwndFindDialog);
        const RECT covered = d ? win::user::window_on_surface(*d) : RECT{};
        POINT p;
        do
            p = {draw(kClientWidth), draw(kClientHeight)};
        while (win::inside(covered, p.x, p.y));
        return {p.x, kBar + p.y};
    }

    // One click of a run of clicks, as a user enters a long polygon: where nothing covers the
    // drawing, or one in `click_stray_` (on average) anywhere the pointer goes.
    void click(Action& a) {
        a.kind = Action::Click;
        a.a = static_cast<std::uint64_t>(--clicks_left_);
        move_to(click_stray_ && draw(click_stray_) == 0 ? pick() : on_drawing());
        pointer(host::Event::Type::MouseDown);
        pointer(host::Event::Type::MouseUp);
    }
    void start_clicks(Action& a, int clicks, int stray) {
        clicks_left_ = std::max(clicks, 1);
        click_stray_ = stray;
        click(a);
    }

    // A purposeful user now and then: a first polygon of some points, a second of about as
    // many, then Play. Left alone, random input seldom gives the two polygons the same count,
    // and the morph refuses all others.
    void plan_step(Action& a) {
        using T = host::Event::Type;
        const int k = plan_points_;
        switch (plan_++) {
        case 0:
            // Shift held would cancel every click, and an open menu would take the first.
            if (shift_)
                key(shift_key_, T::KeyUp);
            shift_ = false;
            if (win::user::menu_tracker().active()) {
                tap(host::Key::Escape);
                tap(host::Key::Escape);
            }
            post_plan_command(a, 4);
            break;
        case 1:
            start_clicks(a, k, plan_stray_);
            break;
        case 3:
            post_plan_command(a, 5);
            break;
        case 4:
            // Mostly as many clicks as the first polygon, or a few more (which add no point).
            start_clicks(a, draw(8) ? between(k, k + 10) : between(k - 5, k + 5), plan_stray_);
            break;
        case 2:
        case 5:
            // The right button ends the entry.
            a.kind = Action::RightDown;
            pointer(T::MouseDown, host::Button::Right);
            pointer(T::MouseUp, host::Button::Right);
            break;
        default:
            post_plan_command(a, 9);
            plan_ = -1;
            break;
        }
    }
    void post_plan_command(Action& a, WPARAM cmd) {
        a.kind = Action::Command;
        a.a = cmd;
        win::user::post(hwndGraphic, WM_COMMAND, cmd, 0);
    }

    void act() {
        if (finishing_ || actions >= max_inputs_) {
            finishing_ = true;
            if (!exit_posted_ && hwndGraphic)
                win::user::post(hwndGraphic, WM_COMMAND, 6, 0);
            exit_posted_ = true;
            // A program that goes on waiting after Exit would hang the run.
            if (++inputs_after_exit_ == 1000) {
                ADD_FAILURE() << "Exit did not end the program";
                PostQuitMessage(1);
            }
            return;
        }
        ++actions;
        if (hwndFindDialog != dialog_) {
            if (dialog_) {
                stale_.push_back(dialog_);
                for (UINT id : kBars)
                    stale_.push_back(bars_[id - 106]);
                if (stale_.size() > 64)
                    stale_.erase(stale_.begin(), stale_.begin() + 4);
            }
            dialog_ = hwndFindDialog;
            for (UINT id : kBars)
                bars_[id - 106] = GetDlgItem(dialog_, static_cast<int>(id));
        }
        using T = host::Event::Type;
        using host::Key;
        Action a;
        a.time = host_.now();
        const int r = draw(1000);
        if (plan_ < 0 && r == 999 && draw(2)) { // one input in about 2000 starts a plan
            plan_ = 0;
            // Some plans click more often than a polygon takes points.
            plan_points_ = draw(4) ? between(3, 149) : between(150, 180);
            // Mostly points in the window; a morph between far points plots up to ten times
            // more pixels (clipped), so only some plans have stray clicks.
            plan_stray_ = draw(8) ? 0 : 8;
        }
        if (clicks_left_ > 0) {
            click(a);
        } else if (plan_ >= 0) {
            plan_step(a);
        } else if (r < 320) {
            a.kind = Action::Move;
            move_to(pick());
        } else if (r < 500) {
            const bool down = r < 410;
            a.kind = down ? Action::LeftDown : Action::LeftUp;
            if (draw(10) < 3)
                move_to(pick());
            pointer(down ? T::MouseDown : T::MouseUp);
        } else if (r < 550) {
            const bool down = r < 530;
            a.kind = down ? Action::RightDown : Action::RightUp;
            pointer(down ? T::MouseDown : T::MouseUp,
                    draw(5) ? host::Button::Right : host::Button::Middle);
        } else if (r < 580) {
            a.kind = Action::ShiftRelease;
            if (!shift_)
                key(shift_key_, T::KeyDown);
            if (draw(2))
                move_to(pick());
            pointer(T::MouseUp);
            key(shift_key_, T::KeyUp);
            shift_ = false;
        } else if (r < 610) {
            a.kind = Action::ShiftToggle;
            shift_ = !shift_;
            if (shift_)
                shift_key_ = draw(2) ? Key::LShift : Key::RShift;
            key(shift_key_, shift_ ? T::KeyDown : T::KeyUp);
        } else if (r < 620) {
            a.kind = Action::CtrlToggle;
            ctrl_ = !ctrl_;
            key(Key::LCtrl, ctrl_ ? T::KeyDown : T::KeyUp);
        } else if (r < 770) {
            a.kind = Action::Key;
            const int k = draw(15);
            const Key pressed = k < 2    ? Key::F2
                                : k < 4  ? Key::F3
                                : k < 6  ? Key::F4
                                : k < 9  ? Key::Enter
                                : k < 11 ? Key::Escape
                                         : other_key();
            tap(pressed);
            a.a = static_cast<std::uint64_t>(pressed);
        } else if (r < 780) {
            // A key held long enough to repeat.
            a.kind = Action::HeldKey;
            static constexpr Key held[] = {Key::F2,     Key::F3,   Key::F4,    Key::Enter,
                                           Key::Escape, Key::Left, Key::Right, Key::PageDown};
            const Key k = held[draw(static_cast<int>(std::size(held)))];
            key(k, T::KeyDown);
            for (int i = draw(12); i > 0; --i)
                key(k, T::KeyDown, true);
            key(k, T::KeyUp);
            a.a = static_cast<std::uint64_t>(k);
        } else if (r < 800) {
            a.kind = Action::AltMenu;
            alt_menu(a);
        } else if (r < 900) {
            a.kind = Action::Command;
            post_command(a);
        } else if (r < 940) {
            if (hwndFindDialog) {
                a.kind = Action::Scroll;
                post_scroll(a);
            } else if (r < 920) {
                a.kind = Action::Command;
                a.a = 101;
                win::user::post(hwndGraphic, WM_COMMAND, 101, 0);
            }
        } else if (r < 980) {
            a.kind = Action::Posted;
            post_random(a);
        } else if (r < 981) {
            start_clicks(a, between(10, 200), 8);
        }
        a.x = px_;
        a.y = py_;
        recent_[recent_next_] = a;
        recent_next_ = (recent_next_ + 1) % recent_.size();
    }

    host::ManualHost& host_;
    std::mt19937_64 random_;
    long max_inputs_;
    long inputs_after_exit_ = 0;
    host::Micros next_ = 0;
    int px_ = 346, py_ = kBar + 217;
    bool shift_ = false, ctrl_ = false;
    host::Key shift_key_ = host::Key::LShift;
    bool finishing_ = false, exit_posted_ = false;
    HWND dialog_ = nullptr;
    std::array<HWND, 3> bars_{};
    std::vector<HWND> stale_;
    int plan_ = -1, plan_points_ = 0,
        plan_stray_ = 0;                    // a polygons-and-Play plan: its step (-1: none)
    int clicks_left_ = 0, click_stray_ = 0; // a run of clicks
    std::array<Action, 24> recent_{};
    std::size_t recent_next_ = 0;
};

int live_dcs() {
    int n = 0;
    for (const win::detail::DcSlot& s : win::detail::dc_slots)
        n += s.handle != win::detail::kNoHandle;
    return n;
}

std::uint32_t composed(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r - 1) & 0xFF) |
           (static_cast<std::uint32_t>(g - 1) & 0xFF) << 8 |
           (static_cast<std::uint32_t>(b - 1) & 0xFF) << 16;
}

bool in16(std::int32_t v) {
    return v >= 0 && v <= 0xFFFF;
}

// What the run has seen so far, and what it checks against.
struct Soak {
    RandomUser* user = nullptr;
    const host::ManualHost* host = nullptr;
    long limit = kMessages;
    long messages = 0;
    bool started = false;
    bool failed = false;
    bool ended = false; // Exit has been handled: the window is gone
    MSG last{};
    HDC main_dc = nullptr;
    std::uint32_t want_col = 100; // col: as at start-up until Play sets it to dcol
    int last_fpol_n = 0, last_epol_n = 0;
    long scroll_events = 0, plays = 0, morphs = 0, exits_from_menu = 0, renders = 0;
    long polygon_full[2] = {0, 0};
    int max_n[2] = {0, 0};
    long far_cursor = 0, dialogs_opened = 0;
    HWND last_dialog = nullptr;
    bool channel_at_end[2] = {false, false}; // some stored value reached 1, 256
    // Heap
    long warm_up = kMessages / 4;
    std::size_t baseline = 0, peak = 0;
    bool heap_grew = false;
    std::string heap_report;
} soak;

std::string broken_invariant() {
    if (fpol.n < 0 || fpol.n > 149 || epol.n < 0 || epol.n > 149)
        return "polygon sizes " + std::to_string(fpol.n) + " and " + std::to_string(epol.n);
    if (epol.n > soak.last_epol_n && epol.n > fpol.n)
        return "second polygon grew to " + std::to_string(epol.n) + " points beyond the first's " +
               std::to_string(fpol.n);
    const Epolygon* pols[] = {&fpol, &epol};
    const int before[] = {soak.last_fpol_n, soak.last_epol_n};
    for (int k = 0; k < 2; ++k)
        for (int i = std::min(before[k], pols[k]->n); i < pols[k]->n; ++i)
            if (!in16(pols[k]->pnts[i].x) || !in16(pols[k]->pnts[i].y))
                return "point " + std::to_string(i) + " of polygon " + std::to_string(k + 1) +
                       " at " + std::to_string(pols[k]->pnts[i].x) + ", " +
                       std::to_string(pols[k]->pnts[i].y);
    if (fs < 0 || fs > 150)
        return "stage " + std::to_string(fs);
    if (which < NONE || which > E_POLYGON)
        return "mode " + std::to_string(static_cast<int>(which));
    if (!in16(cursor.x) || !in16(cursor.y))
        return "cursor at " + std::to_string(cursor.x) + ", " + std::to_string(cursor.y);
    if (!(first.x == -1 && first.y == -1) && (!in16(first.x) || !in16(first.y)))
        return "anchor at " + std::to_string(first.x) + ", " + std::to_string(first.y);
    for (int v : {dR, dG, dB})
        if (v < 1 || v > 256)
            return "stored colour values " + std::to_string(dR) + ", " + std::to_string(dG) + ", " +
                   std::to_string(dB);
    const std::uint32_t want_dcol = soak.scroll_events ? composed(dR, dG, dB) : 0x646464u;
    if (dcol != want_dcol)
        return "dcol " + std::to_string(dcol) + ", from the bars " + std::to_string(want_dcol);
    if (col != soak.want_col)
        return "col " + std::to_string(col) + " where " + std::to_string(soak.want_col) +
               " was left";
    if (ps1.hdc != soak.main_dc)
        return "the drawing target is no longer the main window's paint record";
    if (GetROP2(ps1.hdc) != R2_COPYPEN)
        return "the main window's DC left in mix mode " + std::to_string(GetROP2(ps1.hdc));
    if (const int dcs = live_dcs(); dcs != 1)
        return std::to_string(dcs) + " DCs live between messages";
    if (hwndFindDialog &&
        (!IsWindow(hwndFindDialog) || !win::user::is_descendant(hwndFindDialog, hwndGraphic)))
        return "the colour dialog's handle names no child of the main window";
    if (!IsWindow(hwndGraphic))
        return "the main window is gone";
    return {};
}

void fail(const std::string& what) {
    soak.failed = true;
    std::string report = "after message " + std::to_string(soak.messages) + " (seed " +
                         std::to_string(env_number("SHAPELOOM_SOAK_SEED", kSeed)) + "): " + what +
                         "\nlast message " + std::to_string(soak.last.message) + " to " +
                         std::to_string(reinterpret_cast<UINT_PTR>(soak.last.hwnd)) + ", wParam " +
                         std::to_string(soak.last.wParam) + ", lParam " +
                         std::to_string(soak.last.lParam) + "\nthe latest inputs:";
    for (const Action& a : soak.user->recent()) {
        char line[160];
        std::snprintf(line, sizeof line, "\n  %.3f s %s at (%d, %d) %llu %llu", a.time / 1e6,
                      kind_name(a.kind), a.x, a.y, static_cast<unsigned long long>(a.a),
                      static_cast<unsigned long long>(a.b));
        report += line;
    }
    ADD_FAILURE() << report;
    soak.user->finish();
}

// The state after a message, before the loop fetches the next one.
void check() {
    if (!soak.started) {
        soak.started = true;
        soak.main_dc = ps1.hdc;
    }
    if (soak.last.hwnd == hwndGraphic && soak.last.message == WM_COMMAND && soak.last.wParam == 9)
        soak.want_col = dcol;
    if (soak.failed || soak.ended)
        return;
    if (std::string broken = broken_invariant(); !broken.empty()) {
        fail(broken);
        return;
    }
    // What the run reached.
    const Epolygon* pols[] = {&fpol, &epol};
    const int before[] = {soak.last_fpol_n, soak.last_epol_n};
    for (int k = 0; k < 2; ++k) {
        soak.max_n[k] = std::max(soak.max_n[k], pols[k]->n);
        soak.polygon_full[k] += pols[k]->n == 149 && before[k] != 149;
    }
    soak.last_fpol_n = fpol.n;
    soak.last_epol_n = epol.n;
    soak.far_cursor += cursor.x >= kClientWidth || cursor.y >= kClientHeight;
    if (hwndFindDialog && hwndFindDialog != soak.last_dialog)
        ++soak.dialogs_opened;
    soak.last_dialog = hwndFindDialog;
    for (int v : {dR, dG, dB}) {
        soak.channel_at_end[0] |= v == 1;
        soak.channel_at_end[1] |= v == 256;
    }
    if (soak.messages % 1009 == 0) {
        // The screen as the host shows it, menus and all.
        const host::Frame f = soak.host->frame();
        ++soak.renders;
        if (f.width != kClientWidth || f.height != kBar + kClientHeight ||
            f.pixels.size() != static_cast<std::size_t>(f.width) * f.height)
            fail("a frame of " + std::to_string(f.width) + " x " + std::to_string(f.height));
    }
    if (soak.messages % 4096 == 0) {
        const std::size_t now = heap_in_use();
        // Allowed drift above the level after the warm-up: far less than a leak of one byte a
        // message would add, yet room for queues that are longer for a while.
        constexpr std::size_t kSlack = 64 * 1024;
        if (soak.messages <= soak.warm_up) {
            soak.baseline = std::max(soak.baseline, now);
        } else {
            soak.peak = std::max(soak.peak, now);
            if (now > soak.baseline + kSlack && !soak.heap_grew) {
                soak.heap_grew = true;
                fail("the heap grew by " + std::to_string(now - soak.baseline) + " bytes");
            }
        }
    }
}

// A message the loop is about to handle.
void seen(MSG& m) {
    ++soak.messages;
    if (m.hwnd == hwndGraphic && m.message == WM_COMMAND && m.wParam == 9) {
        ++soak.plays;
        soak.morphs += fpol.n == epol.n && fpol.n >= 3;
    }
    // The menu's Exit, chosen by the random user, waits for the end of the run.
    if (m.hwnd == hwndGraphic && m.message == WM_COMMAND && m.wParam == 6) {
        if (soak.user->exit_posted()) {
            soak.ended = true;
        } else {
            ++soak.exits_from_menu;
            m.message = WM_NULL;
            m.wParam = 0;
        }
    }
    soak.last = m;
    if (soak.messages >= soak.limit)
        soak.user->finish();
}

} // namespace

extern "C" BOOL WINAPI __wrap_GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin,
                                          UINT wMsgFilterMax) {
    if (soak.host)
        check();
    const BOOL more = __real_GetMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
    if (more && soak.host)
        seen(*lpMsg);
    return more;
}

// The colour dialog shows the stored value on its bar as it opens (without redrawing) and as
// each scroll event begins (redrawn): once a bar's range is set, that value lies within 1 to
// 256.
extern "C" int WINAPI __wrap_SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    if (soak.host && !soak.failed) {
        soak.scroll_events += bRedraw != FALSE;
        if (nPos < 1 || nPos > 256)
            fail("a scroll event began with the stored value " + std::to_string(nPos) + " on bar " +
                 std::to_string(GetDlgCtrlID(hWnd)));
    }
    return __real_SetScrollPos(hWnd, nBar, nPos, bRedraw);
}

namespace {

TEST(ShapeloomSoak, InvariantsHoldAndTheHeapStaysFlat) {
    const auto seed = static_cast<std::uint32_t>(env_number("SHAPELOOM_SOAK_SEED", kSeed));
    soak.limit = env_number("SHAPELOOM_SOAK_MESSAGES", kMessages);
    soak.warm_up = soak.limit / 4;
    host::ManualHost& h = host::ManualHost::install(host::ManualHost::WhenIdle::Abort);
    RandomUser user(h, seed, 4 * soak.limit); // about 2 messages an input
    soak.host = &h;
    soak.user = &user;

    const auto instance = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x400000));
    char command_line[] = "";
    const int status = WinMain(instance, nullptr, command_line, SW_SHOWDEFAULT);

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(user.exit_posted()) << "the loop ended before Exit";
    EXPECT_FALSE(IsWindow(hwndGraphic));
    EXPECT_EQ(live_dcs(), 0);
    if (soak.failed)
        return;
    EXPECT_GE(soak.messages, soak.limit);
    RecordProperty("messages", std::to_string(soak.messages));
    RecordProperty("heap_after_warm_up", std::to_string(soak.baseline));
    RecordProperty("heap_peak", std::to_string(soak.peak));

    // The program was really used: both polygons filled to their limit, morphs played, the
    // dialog opened many times and its bars moved to both ends, the pointer far outside.
    if (const long per_100k = soak.limit / 100'000; per_100k > 0) {
        EXPECT_GT(soak.polygon_full[0], 0);
        EXPECT_GT(soak.polygon_full[1], 0);
        EXPECT_GE(soak.morphs, 5 * per_100k);
        EXPECT_GE(soak.dialogs_opened, 100 * per_100k);
        EXPECT_GE(soak.scroll_events, 1000 * per_100k);
        // The window system gives the window no pointer position beyond its edges: only the
        // random messages posted to it carry such positions.
        EXPECT_GE(soak.far_cursor, 100 * per_100k);
        EXPECT_TRUE(soak.channel_at_end[0]);
        EXPECT_TRUE(soak.channel_at_end[1]);
    }
    std::printf("%ld messages from %ld inputs in %.0f s of use: %ld Play (%ld morphs), polygons of "
                "up to %d and %d "
                "points (%ld and %ld times full), %ld dialogs, %ld scroll events, Exit from the "
                "menu held back %ld "
                "times, %ld pointer positions far outside, %ld frames rendered, heap %zu after "
                "warm-up, peak %zu\n",
                soak.messages, user.actions, h.now() / 1e6, soak.plays, soak.morphs, soak.max_n[0],
                soak.max_n[1], soak.polygon_full[0], soak.polygon_full[1], soak.dialogs_opened,
                soak.scroll_events, soak.exits_from_menu, soak.far_cursor, soak.renders,
                soak.baseline, soak.peak);
}

} // namespace
