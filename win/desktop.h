// Everything the window system knows, in one object: the host it runs on, the message queue,
// the windows with their classes, menus and cursors, the keys and buttons held, focus and
// capture, and whatever the window manager is tracking. One desktop per process, made at first
// use; reset_desktop() clears it to the state of start-up, so that every test begins from a
// fresh desktop. Programs never include this header.
//
// Not part of it: the device contexts (win/dc.h), which their owners create and free and which
// SetPixel finds by handle without a call, and the module's resources (win/res.h), which belong
// to the program image rather than to the desktop.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/host.h"
#include "win/menu.h"
#include "win/user.h"

namespace win::user {

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    host::Micros due, period;
};

// A caption being dragged, or the close box of a captioned child being held.
struct NonClient {
    enum class Mode { None, Caption, Close } mode = Mode::None;
    HWND hwnd = nullptr;
    POINT grab{};        // pointer offset from the window's top-left corner
    bool in_box = false; // the pointer is on the held close box
};

struct CursorObject {
    HCURSOR handle;
    host::Cursor image;
};

// Keys and mouse buttons as the window system saw them go down and up.
struct HeldInput {
    bool shift_l = false, shift_r = false, ctrl_l = false, ctrl_r = false, alt_l = false,
         alt_r = false;
    bool alt_clean = false; // Alt went down with no other key since
    bool left = false, right = false;
    // The key that repeats while it stays down (the last one pressed), and when it repeats
    // next.
    struct Repeat {
        host::Key key;
        host::Micros next;
    };
    std::optional<Repeat> repeat;
};

struct Desktop {
    Desktop();

    // The host and the message queue.
    host::Host* host = nullptr;
    std::deque<MSG> posted;
    std::deque<host::Event> raw; // host events not yet turned into messages
    std::vector<Timer> timers;
    bool quit_pending = false;
    int quit_code = 0;
    int depth = 0; // window procedures running
    std::function<void(DWORD)> sleep_hook;

    // Input.
    HeldInput held;
    HWND capture = nullptr;
    HWND focus = nullptr;
    bool cursor_known = false; // whether the host shows cursor_shown
    HCURSOR cursor_shown = nullptr;

    // Classes, windows, menus and cursors. Handles count up from their own bases and are never
    // reused within one desktop.
    std::deque<WindowClass> classes; // the built-in ones first
    std::map<HWND, std::unique_ptr<Window>> windows;
    // Destroyed windows wait here until no handler can still be running for them.
    std::vector<std::unique_ptr<Window>> graveyard;
    std::uintptr_t window_serial = 0;
    std::map<HMENU, std::unique_ptr<menu::Menu>> menus;
    std::uintptr_t menu_serial = 0;
    std::deque<CursorObject> cursors;

    // The window manager's own tracking: the menu bar in use, a caption drag or close box.
    menu::Tracker tracker;
    HWND tracker_owner = nullptr;
    NonClient nc;
};

// The desktop (never destroyed: the host may still render the screen while the process ends).
Desktop& desktop();

} // namespace win::user

namespace win {

// Clears the desktop to its state at start-up: every window, class, menu and cursor gone
// without a message to anyone, the queue and timers empty, no key or button held, the sleep
// hook removed, and the current host attached anew when the next top-level window is made.
void reset_desktop();

} // namespace win
