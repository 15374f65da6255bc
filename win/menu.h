// Menus of the window system: menu objects made from MENU templates, their layout and drawing
// in the classic flat look (mnemonics underlined, text after a tab right-aligned, separators,
// check marks, grayed items), and the tracking of a menu bar by mouse and keyboard.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win/canvas.h"
#include "win/res.h"
#include "win_user.h"

namespace win::menu {

struct Item {
    UINT flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    UINT id = 0;
    std::string text;
    HMENU popup = nullptr;
    bool separator() const { return flags & MF_SEPARATOR; }
    bool enabled() const { return !(flags & (MF_GRAYED | MF_DISABLED)); }
};
struct Menu {
    std::vector<Item> items;
};

HMENU create(std::span<const res::MenuItem> items);
Menu* find(HMENU menu);
void destroy(HMENU menu); // with its popups
// The item with command `id` in the menu or its popups, or at position `id`.
Item* item(HMENU menu, UINT id, bool by_position);

// Layout in the coordinates of the bar's top-left corner: bar items along y 0..kMenuBar.
std::vector<RECT> bar_items(const Menu& bar);
// The size of a popup and its items' rectangles relative to its top-left corner.
struct PopupLayout {
    int width = 0, height = 0;
    std::vector<RECT> items;
};
PopupLayout popup_layout(const Menu& popup);

void draw_bar(Canvas& c, const Menu& bar, int width, int selected);
void draw_popup(Canvas& c, const Menu& popup, int x, int y, int selected);

// A menu bar being used. Coordinates are those of draw_bar: the bar at the top, popups
// dropping below it. Each input returns the command chosen, if any; the tracker is then idle.
class Tracker {
public:
    bool active() const { return bar_ != nullptr; }
    HMENU bar() const { return bar_; }
    int bar_selected() const { return sel_; }
    bool popup_open() const { return open_; }
    int item_selected() const { return item_; }
    // The open popup's rectangle; empty when none is open.
    RECT popup_rect() const;

    // A press on the bar at x: the item there opens. False (and idle) when x hits no item.
    bool begin_mouse(HMENU bar, int width, int x);
    // The keyboard: `ch` 0 highlights the first item (Alt, F10); a letter opens the popup
    // whose mnemonic it is, and nothing happens without one (false).
    bool begin_keys(HMENU bar, int width, char ch);
    std::optional<UINT> mouse_move(int x, int y);
    std::optional<UINT> mouse_down(int x, int y);
    std::optional<UINT> mouse_up(int x, int y);
    // A virtual key (letters and digits as their upper-case ASCII).
    std::optional<UINT> key(int vk);
    void cancel();

    void draw(Canvas& c) const;

private:
    int bar_hit(int x, int y) const;
    int item_hit(int x, int y) const;
    void open(int index, bool select_first);
    void step_item(int dir);
    std::optional<UINT> choose(int index);
    const Menu* popup_menu() const;

    HMENU bar_ = nullptr;
    int width_ = 0;
    int sel_ = -1;
    bool open_ = false;
    int item_ = -1;
    bool button_ = false; // the mouse button is down on the menu
};

} // namespace win::menu
