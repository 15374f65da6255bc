// Modeless dialogs from DIALOG templates, the dialog manager's default handling and
// IsDialogMessageA.
#include <cstdio>

#include "win/canvas.h"
#include "win/metrics.h"
#include "win/res.h"
#include "win/user.h"

namespace win::user {

LRESULT CALLBACK dialog_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = find(hwnd);
    if (w && w->dlgproc && w->dlgproc(hwnd, msg, wp, lp))
        return msg == WM_INITDIALOG ? TRUE : 0;
    switch (msg) {
    case WM_CLOSE:
        // The close box and the system menu's Close cancel the dialog.
        send(hwnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

} // namespace win::user

using namespace win;
using namespace win::user;

namespace {

// A scroll bar with the focus takes the arrow keys, Page Up/Down, Home and End.
bool wants_key(HWND hwnd, WPARAM vk) {
    const Window* w = find(hwnd);
    if (!w || w->kind != Kind::ScrollBar)
        return false;
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

// The font the stand-in shows for a template's font: the dialog font for the usual dialog
// faces at 8 points, otherwise (no font given, or one the stand-in does not have) the system
// font.
const Font& template_font(const res::DialogTemplate& t) {
    if (!(t.style & DS_SETFONT) || t.point_size != 8)
        return system_font();
    for (const char* known : {"Helv", "MS Sans Serif", "MS Shell Dlg"})
        if (same_name(t.font, known))
            return dialog_font();
    return system_font();
}

// Dialog base units as Windows derives them from a font: the average width of the 52 Latin
// letters, rounded to a whole pixel, and the height of a character cell. A dialog unit is a
// quarter of the first across and an eighth of the second down.
struct BaseUnits {
    int x, y;
};
BaseUnits base_units(const Font& f) {
    const int letters =
        text_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", false, f);
    return {(letters / 26 + 1) / 2, f.height};
}

// v * mul / div rounded to the nearest whole number, halves away from zero (MulDiv).
int mul_div(int v, int mul, int div) {
    const long long p = static_cast<long long>(v) * mul;
    return static_cast<int>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
}

} // namespace

HWND WINAPI CreateDialogParamA(HINSTANCE, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    if (!lpTemplateName)
        return nullptr;
    const res::Entry* e = res::find(res::kDialog, res::from_name(lpTemplateName));
    if (!e) {
        std::fprintf(stderr, "CreateDialogParamA: no dialog resource %s\n",
                     IS_INTRESOURCE(lpTemplateName)
                         ? std::to_string(reinterpret_cast<UINT_PTR>(lpTemplateName)).c_str()
                         : lpTemplateName);
        return nullptr;
    }
    std::string error;
    const auto t = res::parse_dialog(e->data, error);
    if (!t) {
        std::fprintf(stderr, "CreateDialogParamA: %s\n", error.c_str());
        return nullptr;
    }
    for (const res::DialogItem& item : t->items)
        if (item.class_name != "STATIC" && item.class_name != "SCROLLBAR") {
            std::fprintf(stderr, "CreateDialogParamA: controls of class %s are not available\n",
                         item.class_name.c_str());
            return nullptr;
        }
    // The template gives the client area, in dialog units of its font; the window adds its
    // frame and caption around it.
    const Font& font = template_font(*t);
    const BaseUnits bu = base_units(font);
    const auto px = [&](int x) { return mul_div(x, bu.x, 4); };
    const auto py = [&](int y) { return mul_div(y, bu.y, 8); };
    Window probe;
    probe.style = t->style;
    probe.parent = hWndParent;
    const RECT o = client_offsets(probe);
    const DWORD style = t->style & ~WS_VISIBLE;
    const HWND dlg =
        CreateWindowExA(t->exstyle, "#32770", t->caption.c_str(), style, px(t->x) - o.left,
                        py(t->y) - o.top, px(t->cx) + o.left + o.right,
                        py(t->cy) + o.top + o.bottom, hWndParent, nullptr, nullptr, nullptr);
    Window* w = find(dlg);
    if (!w)
        return nullptr;
    w->dlgproc = lpDialogFunc;
    w->font = &font;
    for (const res::DialogItem& item : t->items) {
        const HWND k = CreateWindowExA(
            item.exstyle, item.class_name.c_str(), item.text.c_str(), item.style | WS_CHILD,
            px(item.x), py(item.y), px(item.cx), py(item.cy), dlg,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), nullptr, nullptr);
        if (Window* c = find(k))
            c->font = &font;
    }
    const LRESULT first_focus = send(dlg, WM_INITDIALOG, 0, dwInitParam);
    Window* d = find(dlg);
    if (!d)
        return nullptr;
    // A new dialog takes the keys, as the user has just asked for it: its first control that
    // takes the focus (a scroll bar; static text does not) when WM_INITDIALOG says so.
    HWND target = dlg;
    if (first_focus)
        for (HWND k : d->children)
            if (const Window* c = find(k); c && c->kind == Kind::ScrollBar) {
                target = k;
                break;
            }
    set_focus(target);
    if (t->style & WS_VISIBLE) {
        ShowWindow(dlg, SW_SHOW);
        if ((d = find(dlg)))
            d->frame_dirty = true;
    }
    return find(dlg) ? dlg : nullptr;
}

BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !find(hDlg) || !lpMsg->hwnd || !is_descendant(lpMsg->hwnd, hDlg))
        return FALSE;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
        if (lpMsg->wParam == static_cast<WPARAM>(VK_ESCAPE))
            send(hDlg, WM_COMMAND, IDCANCEL, 0);
        else if (lpMsg->wParam == static_cast<WPARAM>(VK_RETURN))
            send(hDlg, WM_COMMAND, IDOK, 0);
        else if (wants_key(lpMsg->hwnd, lpMsg->wParam))
            DispatchMessageA(lpMsg);
        return TRUE; // a dialog with the focus takes every key
    case WM_KEYUP:
        if (wants_key(lpMsg->hwnd, lpMsg->wParam))
            DispatchMessageA(lpMsg);
        return TRUE;
    case WM_CHAR:
        return TRUE;
    default:
        DispatchMessageA(lpMsg);
        return TRUE;
    }
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    const Window* d = find(hDlg);
    if (!d)
        return nullptr;
    for (HWND k : d->children)
        if (const Window* c = find(k); c && c->id == nIDDlgItem)
            return k;
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    const Window* w = find(hWnd);
    return w && w->parent ? w->id : 0;
}
