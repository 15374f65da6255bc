// The window system as a program meets it: the colour dialog from its template, key handling
// by IsDialogMessage, focus following clicks, scroll bar notifications with auto-repeat,
// repaint of invalidated areas, the menu bar, closing. Input comes from a host whose clock
// the tests move by hand.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/manual/manual_host.h"
#include "win/dc.h"
#include "win/desktop.h"
#include "win/user.h"
#include "windows.h"

namespace {

// The process's host, installed once: the window system keeps its connection to it. A wait with
// nothing queued returns, so that the tests' message pumps end.
host::ManualHost* fake() {
    static host::ManualHost* h = &host::ManualHost::install(host::ManualHost::WhenIdle::Return);
    return h;
}

HINSTANCE instance() {
    return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x400000));
}

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<Logged> main_log, dialog_log;

LRESULT CALLBACK main_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    main_log.push_back({h, m, w, l});
    if (m == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(h, m, w, l);
}

HWND dialog = nullptr;

INT_PTR CALLBACK dialog_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    dialog_log.push_back({h, m, w, l});
    if (m == WM_COMMAND && w == IDCANCEL) {
        DestroyWindow(h);
        dialog = nullptr;
    }
    return m == WM_INITDIALOG || m == WM_COMMAND || m == WM_HSCROLL;
}

std::vector<Logged> only(const std::vector<Logged>& log, UINT msg) {
    std::vector<Logged> out;
    for (const Logged& l : log)
        if (l.msg == msg)
            out.push_back(l);
    return out;
}

// Dialog 11 as the stand-in lays it out from its template and font (6 x 12 base units): its
// client area at (38, 45) in the main window's, 270 x 108; the window around it at (35, 23),
// 276 x 133. Its bars in its client area: x 48, 161 x 20, with 17-pixel arrows and thumb.
constexpr int kDlgX = 38, kDlgY = 45;
constexpr int kBarX = 48, kBarW = 161, kBarH = 20, kRedY = 3, kGreenY = 42, kBlueY = 80;

// The main window of shapeloom's class (black brush, menu 1) at (0, 0), 700 x 480, with the
// colour dialog open.
class Desktop : public testing::Test {
protected:
    void SetUp() override {
        fake();
        win::reset_desktop();
        WNDCLASSA wc{};
        wc.lpfnWndProc = main_proc;
        wc.hInstance = instance();
        wc.hCursor = LoadCursorA(instance(), "hand");
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(8));
        wc.lpszMenuName = "#1";
        wc.lpszClassName = "test:MAIN";
        ASSERT_NE(RegisterClassA(&wc), 0);
        main = CreateWindowExA(0, "test:MAIN", "test", WS_OVERLAPPEDWINDOW, 0, 0, 700, 480, nullptr,
                               nullptr, instance(), nullptr);
        ASSERT_NE(main, nullptr);
        ShowWindow(main, SW_SHOWDEFAULT);
        BeginPaint(main, &ps);
        dialog = CreateDialogParamA(instance(), MAKEINTRESOURCEA(11), main, dialog_proc, 0);
        ASSERT_NE(dialog, nullptr);
        pump();
        main_log.clear();
        dialog_log.clear();
    }
    void TearDown() override {
        if (IsWindow(main)) {
            EndPaint(main, &ps);
            DestroyWindow(main);
        }
        pump();
        dialog = nullptr;
    }

    // Runs the program's loop until nothing is left to do; true when it met WM_QUIT.
    bool pump() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT)
                return true;
            if (!dialog || !IsDialogMessageA(dialog, &m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
        return false;
    }
    void later(int ms) {
        fake()->advance_to(fake()->now() + ms * 1000);
        pump();
    }
    // Pointer events in client coordinates of the main window (the frame has the menu bar on top).
    void mouse(host::Event::Type t, int x, int y, host::Button b = host::Button::Left) {
        fake()->queue({.type = t, .button = b, .x = x, .y = y + 19, .time = fake()->now()});
    }
    void click(int x, int y) {
        mouse(host::Event::Type::MouseMove, x, y);
        mouse(host::Event::Type::MouseDown, x, y);
        mouse(host::Event::Type::MouseUp, x, y);
        pump();
    }
    void key(host::Key k, bool down = true) {
        if (down)
            fake()->key_down(k, fake()->now());
        else
            fake()->key_up(k, fake()->now());
    }
    void stroke(host::Key k) {
        key(k);
        key(k, false);
        pump();
    }
    win::Pixel pixel(int x, int y) { return win::user::find(main)->surface->at(x, y); }

    HWND main = nullptr;
    PAINTSTRUCT ps{};
};

TEST_F(Desktop, ClassicGeometry) {
    RECT r;
    GetClientRect(main, &r);
    EXPECT_EQ(r.right, 692);
    EXPECT_EQ(r.bottom, 434);
    // The template (25, 30), 180 x 72 dialog units, places the client area; the frame and
    // caption lie around it.
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, kDlgX - 3);
    EXPECT_EQ(r.top, kDlgY - 3 - 19);
    EXPECT_EQ(r.right - r.left, 270 + 6);
    EXPECT_EQ(r.bottom - r.top, 108 + 22 + 3);
    GetClientRect(dialog, &r);
    EXPECT_EQ(r.right, 270);
    EXPECT_EQ(r.bottom, 108);
    // Each of x, y, width and height converted and rounded on its own: (32, 28), 107 x 13
    // dialog units give (48, 42), 161 x 20 (160.5 and 19.5 rounded up).
    const int ids[] = {106, 107, 108};
    const int tops[] = {kRedY, kGreenY, kBlueY};
    for (int i = 0; i < 3; ++i) {
        GetWindowRect(GetDlgItem(dialog, ids[i]), &r);
        EXPECT_EQ(r.left, kBarX);
        EXPECT_EQ(r.top, tops[i]);
        EXPECT_EQ(r.right - r.left, kBarW);
        EXPECT_EQ(r.bottom - r.top, kBarH);
    }
    // So the swatch's pixels (240, 4)-(260, 23) lie inside the client area, clear of the bars.
    EXPECT_LE(r.right, 240);
    // What the screen shows: the menu bar above the client area.
    const host::Frame f = fake()->frame();
    EXPECT_EQ(f.width, 692);
    EXPECT_EQ(f.height, 19 + 434);
    EXPECT_EQ(f.client.y, 19);
}

TEST_F(Desktop, IsDialogMessageTakesTheKeysOfTheDialog) {
    struct Case {
        host::Key key;
        std::vector<WPARAM> commands; // WM_COMMAND to the dialog
    };
    const Case cases[] = {{host::Key::Enter, {IDOK}},
                          {host::Key::F2, {}},
                          {host::Key::A, {}},
                          {host::Key::Escape, {IDCANCEL}}};
    for (const Case& c : cases) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(win::user::is_descendant(GetFocus(), dialog)) << "a new dialog has the keys";
        dialog_log.clear();
        main_log.clear();
        stroke(c.key);
        std::vector<WPARAM> got;
        for (const Logged& l : only(dialog_log, WM_COMMAND))
            got.push_back(l.wp);
        EXPECT_EQ(got, c.commands) << static_cast<int>(c.key);
        EXPECT_TRUE(only(main_log, WM_KEYDOWN).empty()) << "no key reaches the main window";
    }
    EXPECT_EQ(dialog, nullptr) << "Escape closed the dialog";
    EXPECT_EQ(GetFocus(), main);
}

TEST_F(Desktop, FocusFollowsTheUser) {
    struct Case {
        const char* name;
        int x, y;
        HWND* want;
    };
    HWND main_copy = main;
    HWND green = GetDlgItem(dialog, 107);
    EXPECT_EQ(GetFocus(), green)
        << "a new dialog gives the keys to its first control that takes them";
    const Case cases[] = {
        {"main window client", 500, 300, &main_copy},
        {"dialog client", kDlgX + 200, kDlgY + 100, &dialog},
        {"main again", 10, 10, &main_copy},
        {"a scroll bar", kDlgX + 150, kDlgY + kGreenY + 10, &green},
        {"static text gives the keys to its dialog", kDlgX + 10, kDlgY + 12, &dialog},
        {"main", 600, 400, &main_copy},
        {"dialog caption", kDlgX + 100, 30, &dialog},
    };
    for (const Case& c : cases) {
        click(c.x, c.y);
        EXPECT_EQ(GetFocus(), *c.want) << c.name;
    }
    click(500, 300);
    stroke(host::Key::F2);
    ASSERT_EQ(only(main_log, WM_KEYDOWN).size(), 1u)
        << "with the focus on the main window F2 reaches it";
    EXPECT_EQ(only(main_log, WM_KEYDOWN)[0].wp, static_cast<WPARAM>(VK_F2));
    EXPECT_EQ(SetActiveWindow(dialog), main);
    EXPECT_EQ(GetFocus(), dialog);
    EXPECT_EQ(SetActiveWindow(nullptr), nullptr);
    EXPECT_EQ(GetFocus(), dialog) << "activating no window changes nothing";
}

TEST_F(Desktop, ScrollBarNotificationsWithAutoRepeat) {
    const HWND red = GetDlgItem(dialog, 106);
    const int ax = kDlgX + kBarX + kBarW - 9, ay = kDlgY + kRedY + 10; // the red bar's right arrow
    mouse(host::Event::Type::MouseMove, ax, ay);
    mouse(host::Event::Type::MouseDown, ax, ay);
    pump();
    later(199);
    later(1); // 200 ms: first repeat
    later(49);
    later(1); // then every 50 ms
    later(50);
    mouse(host::Event::Type::MouseUp, ax, ay);
    pump();
    later(500);
    std::vector<int> codes;
    for (const Logged& l : only(dialog_log, WM_HSCROLL)) {
        codes.push_back(LOWORD(l.wp));
        EXPECT_EQ(reinterpret_cast<HWND>(l.lp), red);
    }
    EXPECT_EQ(codes, std::vector<int>(
                         {SB_LINERIGHT, SB_LINERIGHT, SB_LINERIGHT, SB_LINERIGHT, SB_ENDSCROLL}));
}

TEST_F(Desktop, TheFocusedScrollBarTakesArrowKeys) {
    const HWND green = GetDlgItem(dialog, 107);
    ASSERT_EQ(GetFocus(), green);
    stroke(host::Key::Right);
    stroke(host::Key::Home);
    stroke(host::Key::PageDown);
    std::vector<int> codes;
    for (const Logged& l : only(dialog_log, WM_HSCROLL)) {
        codes.push_back(LOWORD(l.wp));
        EXPECT_EQ(reinterpret_cast<HWND>(l.lp), green);
    }
    EXPECT_EQ(codes, std::vector<int>({SB_LINERIGHT, SB_ENDSCROLL, SB_LEFT, SB_ENDSCROLL,
                                       SB_PAGERIGHT, SB_ENDSCROLL}));
    EXPECT_TRUE(only(main_log, WM_KEYDOWN).empty());
}

// A held key repeats as the keyboard does for Windows: after 500 ms, then 30 times a second,
// each a WM_KEYDOWN marked as repeated, or one for all that came due while the program was
// busy, with their count. The host's own repeats are not used, so that every host repeats
// alike.
TEST_F(Desktop, AHeldKeyRepeatsAtTheKeyboardRate) {
    click(500, 300); // the keys to the main window
    main_log.clear();
    key(host::Key::Right);
    pump();
    fake()->queue({.type = host::Event::Type::KeyDown,
                   .key = host::Key::Right,
                   .repeat = true,
                   .time = fake()->now()}); // the host's own repeat
    pump();
    later(499);
    ASSERT_EQ(only(main_log, WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(only(main_log, WM_KEYDOWN)[0].lp & 0xFFFF, 1);
    EXPECT_EQ(only(main_log, WM_KEYDOWN)[0].lp & (1 << 30), 0) << "first press";
    later(1);
    ASSERT_EQ(only(main_log, WM_KEYDOWN).size(), 2u);
    EXPECT_EQ(only(main_log, WM_KEYDOWN)[1].lp & 0xFFFF, 1);
    EXPECT_NE(only(main_log, WM_KEYDOWN)[1].lp & (1 << 30), 0) << "repeated";
    // Busy for 200 ms: the repeats due at 533, 567, 600, 633, 667 and 700 ms come as one.
    fake()->advance_to(fake()->now() + 200'000);
    pump();
    ASSERT_EQ(only(main_log, WM_KEYDOWN).size(), 3u);
    EXPECT_EQ(only(main_log, WM_KEYDOWN)[2].lp & 0xFFFF, 6);
    EXPECT_EQ(only(main_log, WM_KEYDOWN)[2].wp, static_cast<WPARAM>(VK_RIGHT));
    key(host::Key::Right, false);
    pump();
    later(1000);
    EXPECT_EQ(only(main_log, WM_KEYDOWN).size(), 3u) << "released: no more repeats";
    EXPECT_EQ(only(main_log, WM_KEYUP).size(), 1u);

    // The key pressed last repeats; the one held before it no longer does.
    main_log.clear();
    key(host::Key::A);
    pump();
    later(100);
    key(host::Key::B);
    pump();
    later(500);
    std::vector<WPARAM> keys;
    for (const Logged& l : only(main_log, WM_KEYDOWN))
        keys.push_back(l.wp);
    EXPECT_EQ(keys, (std::vector<WPARAM>{'A', 'B', 'B'}));
}

TEST_F(Desktop, RepaintedAreasShowOnlyTheClassBackground) {
    // The program draws through the paint record it took once; an area the window system
    // invalidates comes back black, the rest stays.
    for (int x = 400; x < 500; ++x)
        SetPixel(ps.hdc, x, 300, RGB(255, 255, 0));
    RECT r{450, 290, 470, 310};
    InvalidateRect(main, &r, TRUE);
    pump();
    EXPECT_EQ(pixel(449, 300), 0xFFFF00u);
    EXPECT_EQ(pixel(450, 300), 0u);
    EXPECT_EQ(pixel(469, 300), 0u);
    EXPECT_EQ(pixel(470, 300), 0xFFFF00u);
    EXPECT_EQ(only(main_log, WM_ERASEBKGND).size(), 1u);

    // Drawing over the dialog lands on it (no WS_CLIPCHILDREN); closing the dialog repaints
    // the area it covered with the background.
    SetPixel(ps.hdc, 100, 150, RGB(255, 0, 0));
    EXPECT_EQ(pixel(100, 150), 0xFF0000u);
    EXPECT_EQ(pixel(kDlgX, kDlgY), 0xC0C0C0u) << "the dialog's face";
    DestroyWindow(dialog);
    dialog = nullptr;
    pump();
    EXPECT_EQ(pixel(100, 150), 0u);
    EXPECT_EQ(pixel(kDlgX, kDlgY), 0u);
}

TEST_F(Desktop, CaptionDragMovesTheDialog) {
    // Grabbed 65 pixels right of and 7 below the window's corner (35, 23).
    mouse(host::Event::Type::MouseMove, 100, 30);
    mouse(host::Event::Type::MouseDown, 100, 30);
    mouse(host::Event::Type::MouseMove, 150, 100);
    mouse(host::Event::Type::MouseUp, 150, 100);
    pump();
    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, 85);
    EXPECT_EQ(r.top, 93);
    const auto moves = only(dialog_log, WM_MOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(LOWORD(moves.back().lp), 88);
    EXPECT_EQ(HIWORD(moves.back().lp), 115);
    EXPECT_EQ(pixel(37, 25), 0u) << "the uncovered area is background again";
    EXPECT_EQ(pixel(88 + 15, 115 + 30), 0xC0C0C0u);
}

// A host may report any position: at the ends of the int range the pointer reaches no window,
// except the scroll bar that holds it while its thumb is dragged.
TEST_F(Desktop, PointerAtTheEndsOfTheIntRange) {
    using host::Event;
    const auto at = [&](Event::Type t, int x, int y) { // frame pixels, one event at a time
        fake()->queue({.type = t, .x = x, .y = y, .time = fake()->now()});
        pump();
    };
    at(Event::Type::MouseMove, INT_MAX, INT_MAX);
    at(Event::Type::MouseMove, INT_MIN, INT_MAX);
    at(Event::Type::MouseMove, INT_MIN, INT_MIN);
    EXPECT_TRUE(only(main_log, WM_MOUSEMOVE).empty()) << "off the screen: no window";

    // The red bar's thumb, at the trough's start on a fresh bar, dragged to both ends.
    const int tx = kDlgX + kBarX + 17 + 5, ty = kDlgY + kRedY + 10;
    mouse(Event::Type::MouseMove, tx, ty);
    mouse(Event::Type::MouseDown, tx, ty);
    pump();
    at(Event::Type::MouseMove, INT_MIN, INT_MIN);
    at(Event::Type::MouseMove, INT_MAX, INT_MAX);
    at(Event::Type::MouseUp, INT_MAX, INT_MAX);
    std::vector<int> codes;
    for (const Logged& l : only(dialog_log, WM_HSCROLL)) {
        codes.push_back(LOWORD(l.wp));
        EXPECT_LE(HIWORD(l.wp), 100) << "a position of the bar's range";
    }
    EXPECT_EQ(codes, std::vector<int>({SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBTRACK,
                                       SB_THUMBPOSITION, SB_ENDSCROLL}));
}

// The SDL host keeps reporting the pointer beyond the window while a button is held. Without a
// capture those positions reach no window: the main window sees the drag up to the edge and
// never the release outside.
TEST_F(Desktop, APointerOffTheScreenReachesNoWindow) {
    using host::Event;
    mouse(Event::Type::MouseMove, 300, 300);
    mouse(Event::Type::MouseDown, 300, 300);
    for (const auto& [x, y] : {std::pair{10, 300},
                               {-1, 300},
                               {-20, 300},
                               {692, 200},
                               {300, 434},
                               {300, -20},
                               {5, 5},
                               {-20, 300}}) {
        mouse(Event::Type::MouseMove, x, y); // one at a time: the queue keeps only the last
        pump();
    }
    mouse(Event::Type::MouseUp, -20, 300);
    pump();
    std::vector<std::pair<UINT, LPARAM>> got;
    for (const Logged& l : main_log)
        if (l.msg >= WM_MOUSEMOVE && l.msg <= WM_RBUTTONUP)
            got.emplace_back(l.msg, l.lp);
    const std::vector<std::pair<UINT, LPARAM>> want = {{WM_MOUSEMOVE, MAKELPARAM(300, 300)},
                                                       {WM_LBUTTONDOWN, MAKELPARAM(300, 300)},
                                                       {WM_MOUSEMOVE, MAKELPARAM(10, 300)},
                                                       {WM_MOUSEMOVE, MAKELPARAM(5, 5)}};
    EXPECT_EQ(got, want);
    // Back inside, the button is up again.
    mouse(Event::Type::MouseMove, 500, 300);
    pump();
    EXPECT_EQ(main_log.back().msg, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(main_log.back().wp, 0u);
}

TEST_F(Desktop, CloseBoxCancelsTheDialog) {
    // The close box: 16 x 14 at the caption's right end, 2 pixels in.
    click(kDlgX - 3 + 276 - 3 - 2 - 8, kDlgY - 22 + 3 + 2 + 7);
    ASSERT_EQ(only(dialog_log, WM_COMMAND).size(), 1u);
    EXPECT_EQ(only(dialog_log, WM_COMMAND)[0].wp, static_cast<WPARAM>(IDCANCEL));
    EXPECT_EQ(dialog, nullptr);
    // Pressed on the box but released elsewhere: nothing.
    dialog = CreateDialogParamA(instance(), MAKEINTRESOURCEA(11), main, dialog_proc, 0);
    pump();
    dialog_log.clear();
    mouse(host::Event::Type::MouseMove, 298, 35);
    mouse(host::Event::Type::MouseDown, 298, 35);
    mouse(host::Event::Type::MouseMove, 300, 200);
    mouse(host::Event::Type::MouseUp, 300, 200);
    pump();
    EXPECT_TRUE(only(dialog_log, WM_COMMAND).empty());
}

TEST_F(Desktop, MenuBarByKeyboardAndMouse) {
    click(500, 300); // the keys to the main window
    key(host::Key::LAlt);
    key(host::Key::D);
    key(host::Key::D, false);
    key(host::Key::LAlt, false);
    pump();
    stroke(host::Key::D1);
    ASSERT_EQ(only(main_log, WM_COMMAND).size(), 1u);
    EXPECT_EQ(only(main_log, WM_COMMAND)[0].wp, 4u);

    main_log.clear();
    stroke(host::Key::LAlt); // Alt alone: the bar, then Right, Down, Enter
    stroke(host::Key::Right);
    stroke(host::Key::Down);
    stroke(host::Key::Enter);
    ASSERT_EQ(only(main_log, WM_COMMAND).size(), 1u);
    EXPECT_EQ(only(main_log, WM_COMMAND)[0].wp, 101u);

    main_log.clear();
    click(20, -10);       // Draw
    click(30, -19 + 130); // Play, in the popup below the bar
    ASSERT_EQ(only(main_log, WM_COMMAND).size(), 1u);
    EXPECT_EQ(only(main_log, WM_COMMAND)[0].wp, 9u);
    EXPECT_TRUE(only(main_log, WM_LBUTTONDOWN).empty())
        << "clicks on the menu are not the window's";
}

TEST_F(Desktop, CloseRequestsEndTheStandardWay) {
    fake()->close(fake()->now()); // the host's close button
    EXPECT_TRUE(pump()) << "WM_QUIT";
    std::vector<UINT> seq;
    for (const Logged& l : main_log)
        if (l.msg == WM_SYSCOMMAND || l.msg == WM_CLOSE || l.msg == WM_DESTROY)
            seq.push_back(l.msg);
    EXPECT_EQ(seq, std::vector<UINT>({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(dialog)) << "the dialog ends with its parent";
    dialog = nullptr;
}

TEST_F(Desktop, ClosingWithAMenuOpenEndsTheMenu) {
    click(20, -10); // Draw opens
    ASSERT_TRUE(win::user::menu_tracker().active());
    fake()->close(fake()->now());
    EXPECT_TRUE(pump());
    EXPECT_FALSE(win::user::menu_tracker().active());
    dialog = nullptr;
}

TEST_F(Desktop, TheHandCursorOverTheMainWindowOnly) {
    mouse(host::Event::Type::MouseMove, 500, 300);
    pump();
    ASSERT_NE(fake()->cursor(), nullptr);
    EXPECT_EQ(fake()->cursor()->width, 32);
    mouse(host::Event::Type::MouseMove, 100, 150);
    pump();
    EXPECT_EQ(fake()->cursor(), nullptr) << "the dialog shows the arrow";
}

TEST_F(Desktop, ResetLeavesAFreshDesktop) {
    // Leave everything in use: Shift held, the red bar's arrow held (capture and auto-repeat),
    // a message posted, the dialog open.
    key(host::Key::LShift);
    const int ax = kDlgX + kBarX + kBarW - 9, ay = kDlgY + kRedY + 10;
    mouse(host::Event::Type::MouseMove, ax, ay);
    mouse(host::Event::Type::MouseDown, ax, ay);
    pump();
    win::user::post(main, WM_USER, 0, 0);
    const HWND old_main = main, old_dialog = dialog;

    win::reset_desktop();
    EXPECT_FALSE(IsWindow(old_main));
    EXPECT_FALSE(IsWindow(old_dialog));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "test:MAIN", "test", WS_OVERLAPPEDWINDOW, 0, 0, 700, 480, nullptr,
                              nullptr, instance(), nullptr),
              nullptr)
        << "the class is gone";
    dialog = nullptr;
    SetUp();
    main_log.clear();
    later(1000);
    EXPECT_TRUE(only(main_log, WM_USER).empty()) << "the queue is empty";
    EXPECT_TRUE(only(dialog_log, WM_HSCROLL).empty()) << "no timer repeats";
    mouse(host::Event::Type::MouseMove, 500, 300);
    pump();
    ASSERT_EQ(only(main_log, WM_MOUSEMOVE).size(), 1u) << "no capture";
    EXPECT_EQ(only(main_log, WM_MOUSEMOVE)[0].wp, 0u) << "no key or button held";
}

} // namespace
