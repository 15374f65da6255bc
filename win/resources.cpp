// Menus and cursors from the module's resources, and the menu item states.
#include <cstdio>
#include <deque>

#include "win/desktop.h"
#include "win/menu.h"
#include "win/res.h"
#include "win/user.h"

namespace win::user {
namespace {

std::deque<CursorObject>& cursors() {
    return desktop().cursors;
}

// The stock arrow: the host's own pointer.
const HCURSOR kArrow = reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(0x30000));

} // namespace

// The pointer stays valid when more cursors are loaded, because adding at the end of a deque does
// not move its elements. The stock arrow is not stored there, so it gives null.
const host::Cursor* cursor_image(HCURSOR cursor) {
    for (const CursorObject& c : cursors())
        if (c.handle == cursor)
            return &c.image;
    return nullptr;
}

} // namespace win::user

using namespace win;
using namespace win::user;

// A missing menu gives null silently; a malformed one is also reported on standard error.
HMENU WINAPI LoadMenuA(HINSTANCE, LPCSTR lpMenuName) {
    if (!lpMenuName)
        return nullptr;
    const res::Entry* e = res::find(res::kMenu, res::from_name(lpMenuName));
    if (!e)
        return nullptr;
    std::string error;
    const auto items = res::parse_menu(e->data, error);
    if (!items) {
        std::fprintf(stderr, "LoadMenuA: %s\n", error.c_str());
        return nullptr;
    }
    return menu::create(*items);
}

HMENU WINAPI GetMenu(HWND hWnd) {
    const Window* w = find(hWnd);
    return w && !w->parent ? w->menu : nullptr;
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    menu::Item* it = menu::item(hMenu, uIDCheckItem, uCheck & MF_BYPOSITION);
    if (!it)
        return static_cast<DWORD>(-1);
    const DWORD old = it->flags & MF_CHECKED;
    // Only the check bit is replaced; the item's other flags stay.
    it->flags = (it->flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    // render draws the menu into the frame, not into the window's surface, so a changed item has
    // to ask for a new frame itself.
    damage();
    return old;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    menu::Item* it = menu::item(hMenu, uIDEnableItem, uEnable & MF_BYPOSITION);
    if (!it)
        return -1;
    const BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together: passing MF_ENABLED, which is 0, clears grayed and disabled
    // alike.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    damage();
    return old;
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    const menu::Item* it = menu::item(hMenu, uId, uFlags & MF_BYPOSITION);
    if (!it)
        return static_cast<UINT>(-1);
    return it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (!lpCursorName)
        return nullptr;
    // Without an instance the name means a stock cursor, and IDC_ARROW is the one provided.
    if (!hInstance)
        return lpCursorName == IDC_ARROW ? kArrow : nullptr;
    const res::Entry* group = res::find(res::kGroupCursor, res::from_name(lpCursorName));
    if (!group)
        return nullptr;
    std::string error;
    // The group names its image by ordinal only, so the callback looks it up among the kCursor
    // entries.
    auto image = res::parse_cursor(
        group->data,
        [](WORD id) -> std::optional<std::span<const std::uint8_t>> {
            res::Id name;
            name.number = id;
            if (const res::Entry* e = res::find(res::kCursor, name))
                return e->data;
            return std::nullopt;
        },
        error);
    if (!image) {
        std::fprintf(stderr, "LoadCursorA: %s\n", error.c_str());
        return nullptr;
    }
    // Handles follow kArrow in steps of 4: the first cursor gets 0x30004, the second 0x30008. They
    // stay unique only while nothing is removed from the list. Loading one name twice stores two
    // cursors with different handles.
    const auto h = reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(0x30004 + 4 * cursors().size()));
    cursors().push_back({h, std::move(*image)});
    return h;
}

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) {
    return nullptr; // the desktop draws the frame, so no icon is ever shown
}
