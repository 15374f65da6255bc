/*
 * Keeps menu objects in the desktop's table under handles made here, measures and draws bars and
 * popups, and tracks one menu bar while it is in use. Templates become trees of menus linked by
 * popup handles. Layout turns a menu into rectangles that both drawing and hit testing read, so
 * the two agree on where an item lies. The tracker keeps the bar's handle, not a pointer, and
 * looks it up when needed. Its use starts with begin_mouse or begin_keys, inputs then move the
 * selection, and a chosen command or cancel() makes it idle again.
 */
#include "win/menu.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "win/desktop.h"
#include "win/metrics.h"

namespace win::menu {
namespace {

using namespace win::metrics;

std::map<HMENU, std::unique_ptr<Menu>>& menus() {
    return user::desktop().menus;
}

// The serial is raised before use, so handles step by 4 (serial 1 gives 0x20004) and the next menu
// does not get a destroyed one's handle. No menu is stored under a null handle, so looking up an
// item without a popup finds nothing.
HMENU make() {
    const HMENU h = reinterpret_cast<HMENU>(0x20000 + 4 * ++user::desktop().menu_serial);
    menus().emplace(h, std::make_unique<Menu>());
    return h;
}

// Without a tab, find gives npos and substr keeps the whole text. "Open\tCtrl+O" gives "Open" here
// and "Ctrl+O" from right_of_tab.
std::string_view left_of_tab(std::string_view s) {
    return s.substr(0, s.find('\t'));
}
std::string_view right_of_tab(std::string_view s) {
    const auto t = s.find('\t');
    return t == std::string_view::npos ? std::string_view{} : s.substr(t + 1);
}

bool same_letter(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
}

void check_mark(Canvas& c, int x, int y, Pixel p) {
    // A 7 x 7 tick: down from the left, then up to the right, two pixels thick.
    static constexpr int rows[7] = {6, 5, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) {
        const int dy = i < 2 ? 2 + i : rows[i - 2] - 1;
        c.put(x + i, y + dy + 2, p);
        c.put(x + i, y + dy + 3, p);
    }
}

} // namespace

HMENU create(std::span<const res::MenuItem> items) {
    const HMENU h = make();
    std::vector<Item> out;
    for (const res::MenuItem& t : items) {
        Item it;
        // Only these four flags survive from the template. A separator is recognised by id 0 with
        // empty text, so an MF_SEPARATOR bit in the template has no effect by itself.
        it.flags = t.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP);
        it.id = t.id;
        it.text = t.text;
        if (t.flags & MF_POPUP)
            it.popup = create(t.popup);
        else if (t.id == 0 && t.text.empty())
            it.flags |= MF_SEPARATOR;
        out.push_back(std::move(it));
    }
    menus()[h]->items = std::move(out);
    return h;
}

// The pointer stays good while other menus are added or erased, because the map owns each Menu on
// the heap; it dies when this menu is destroyed.
Menu* find(HMENU menu) {
    const auto it = menus().find(menu);
    return it == menus().end() ? nullptr : it->second.get();
}

void destroy(HMENU menu) {
    Menu* m = find(menu);
    if (!m)
        return;
    // Popups go first, while the list that names them still exists. A popup already destroyed is
    // simply not found.
    for (const Item& it : m->items)
        if (it.popup)
            destroy(it.popup);
    menus().erase(menu);
}

// By position, separators count and popups are not entered. By id, the search goes depth first in
// item order and the first match wins; separators and items that open popups do not match by their
// own id. The pointer goes into the menu's vector, so it holds only while that vector is
// unchanged.
Item* item(HMENU menu, UINT id, bool by_position) {
    Menu* m = find(menu);
    if (!m)
        return nullptr;
    if (by_position)
        return id < m->items.size() ? &m->items[id] : nullptr;
    for (Item& it : m->items) {
        if (!it.popup && !it.separator() && it.id == id)
            return &it;
        if (it.popup)
            if (Item* inner = item(it.popup, id, false))
                return inner;
    }
    return nullptr;
}

std::vector<RECT> bar_items(const Menu& bar) {
    std::vector<RECT> out;
    int x = 0;
    for (const Item& it : bar.items) {
        // A text 32 pixels wide makes an item of 32 + 2 * 8 = 48, and the next item starts right
        // at its edge.
        const int w = text_width(it.text, true) + 2 * kBarPad;
        out.push_back({x, 0, x + w, kMenuBar});
        x += w;
    }
    return out;
}

PopupLayout popup_layout(const Menu& popup) {
    PopupLayout l;
    int left = 0, right = 0;
    for (const Item& it : popup.items) {
        left = std::max(left, text_width(left_of_tab(it.text), true));
        right = std::max(right, text_width(right_of_tab(it.text)));
    }
    // The widest left and right texts set one width for the whole popup; the gap counts only if
    // some item has right text. With 32 and 48 pixels, inner is 18 + 32 + 16 + 48 + 16 = 130 and
    // the popup is 136 wide.
    const int inner = kItemTextLeft + left + (right ? kItemGap + right : 0) + kItemRight;
    int y = kPopupBorder;
    for (const Item& it : popup.items) {
        const int h = it.separator() ? kSeparatorHeight : kItemHeight;
        l.items.push_back({kPopupBorder, y, kPopupBorder + inner, y + h});
        y += h;
    }
    l.width = inner + 2 * kPopupBorder;
    l.height = y + kPopupBorder;
    return l;
}

void draw_bar(Canvas& c, const Menu& bar, int width, int selected) {
    fill(c, {0, 0, width, kMenuBar}, color::kFace);
    const auto rects = bar_items(bar);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Item& it = bar.items[i];
        const bool sel = static_cast<int>(i) == selected;
        if (sel)
            fill(c, rects[i], color::kNavy);
        const int tx = rects[i].left + kBarPad, ty = 2;
        // The white copy is drawn first so that the gray text lies over it. On the navy highlight
        // it is left out.
        if (!it.enabled() && !sel)
            text(c, tx + 1, ty + 1, it.text, color::kWhite, true);
        text(c, tx, ty, it.text,
             !it.enabled() ? color::kShadow
             : sel         ? color::kWhite
                           : color::kBlack,
             true);
    }
}

void draw_popup(Canvas& c, const Menu& popup, int x, int y, int selected) {
    const PopupLayout l = popup_layout(popup);
    raised(c, {x, y, x + l.width, y + l.height});
    for (std::size_t i = 0; i < popup.items.size(); ++i) {
        const Item& it = popup.items[i];
        const RECT r = offset(l.items[i], x, y);
        if (it.separator()) {
            // In the 9-pixel height mid is 4 rows down, so the dark line falls on row 3 and the
            // white one on row 4, like a groove.
            const int mid = r.top + kSeparatorHeight / 2;
            fill(c, {r.left + 1, mid - 1, r.right - 1, mid}, color::kShadow);
            fill(c, {r.left + 1, mid, r.right - 1, mid + 1}, color::kWhite);
            continue;
        }
        const bool sel = static_cast<int>(i) == selected;
        if (sel)
            fill(c, r, color::kNavy);
        const Pixel ink = !it.enabled() ? color::kShadow : sel ? color::kWhite : color::kBlack;
        const int ty = r.top + 2;
        const auto right = right_of_tab(it.text);
        const int rx = r.right - kItemRight - text_width(right);
        if (!it.enabled() && !sel) {
            // Grayed: the text engraved, a white copy one pixel down and right.
            text(c, r.left + kItemTextLeft + 1, ty + 1, left_of_tab(it.text), color::kWhite, true);
            text(c, rx + 1, ty + 1, right, color::kWhite);
            if (it.flags & MF_CHECKED)
                check_mark(c, r.left + 5, ty + 3, color::kWhite);
        }
        if (it.flags & MF_CHECKED)
            check_mark(c, r.left + 4, ty + 2, ink);
        text(c, r.left + kItemTextLeft, ty, left_of_tab(it.text), ink, true);
        text(c, rx, ty, right, ink);
    }
}

// --- Tracker ----------------------------------------------------------------------------

const Menu* Tracker::popup_menu() const {
    // Decides for the hit tests, key handling and drawing whether a popup is showing: null when
    // closed, when nothing is selected, or when the bar or popup no longer exists.
    const Menu* b = find(bar_);
    if (!b || !open_ || sel_ < 0 || sel_ >= static_cast<int>(b->items.size()))
        return nullptr;
    return find(b->items[static_cast<std::size_t>(sel_)].popup);
}

RECT Tracker::popup_rect() const {
    const Menu* p = popup_menu();
    const Menu* b = find(bar_);
    if (!p || !b)
        return {};
    const PopupLayout l = popup_layout(*p);
    int x = bar_items(*b)[static_cast<std::size_t>(sel_)].left;
    // Shifts the popup left to fit the bar's width: at width 200, a popup 136 wide under an item
    // at x 100 starts at 64. The outer max wins, so one wider than the bar starts at 0.
    x = std::max(0, std::min(x, width_ - l.width));
    return {x, kMenuBar, x + l.width, kMenuBar + l.height};
}

int Tracker::bar_hit(int x, int y) const {
    const Menu* b = find(bar_);
    if (!b || y < 0 || y >= kMenuBar)
        return -1;
    const auto rects = bar_items(*b);
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (inside(rects[i], x, y))
            return static_cast<int>(i);
    return -1;
}

// A separator or the border counts as no item, so moving there clears the highlight and releasing
// there chooses nothing.
int Tracker::item_hit(int x, int y) const {
    const Menu* p = popup_menu();
    if (!p)
        return -1;
    const RECT r = popup_rect();
    const PopupLayout l = popup_layout(*p);
    for (std::size_t i = 0; i < l.items.size(); ++i)
        if (inside(offset(l.items[i], r.left, r.top), x, y))
            return p->items[i].separator() ? -1 : static_cast<int>(i);
    return -1;
}

// `index` must be a valid position in the bar. An item without a popup becomes selected with open_
// false. open_ has to be set before step_item, which finds the popup through it.
void Tracker::open(int index, bool select_first) {
    sel_ = index;
    item_ = -1;
    const Menu* b = find(bar_);
    open_ = b && b->items[static_cast<std::size_t>(index)].popup != nullptr;
    if (open_ && select_first)
        step_item(+1);
}

void Tracker::step_item(int dir) {
    const Menu* p = popup_menu();
    if (!p || p->items.empty())
        return;
    const int n = static_cast<int>(p->items.size());
    int i = item_;
    // At most n steps, wrapping at the ends, so a popup of separators alone leaves the highlight
    // as it was. With a separator at 2, stepping down from 1 lands on 3. Grayed items are not
    // skipped.
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (!p->items[static_cast<std::size_t>(i)].separator()) {
            item_ = i;
            return;
        }
    }
}

// Index -1, meaning no item, is accepted and chooses nothing. A refused choice leaves the popup
// open; a successful one makes the tracker idle before the id is returned.
std::optional<UINT> Tracker::choose(int index) {
    const Menu* p = popup_menu();
    if (!p || index < 0 || index >= static_cast<int>(p->items.size()))
        return std::nullopt;
    const Item& it = p->items[static_cast<std::size_t>(index)];
    if (it.separator() || !it.enabled() || it.popup)
        return std::nullopt; // a grayed item can be highlighted but not chosen
    const UINT id = it.id;
    cancel();
    return id;
}

bool Tracker::begin_mouse(HMENU bar, int width, int x) {
    cancel();
    // bar_ has to be set before bar_hit, which looks the bar up through it; a miss then undoes
    // this with cancel().
    bar_ = bar;
    width_ = width;
    const int i = bar_hit(x, 0);
    if (i < 0) {
        cancel();
        return false;
    }
    open(i, false);
    button_ = true;
    return true;
}

bool Tracker::begin_keys(HMENU bar, int width, char ch) {
    cancel();
    const Menu* b = find(bar);
    if (!b || b->items.empty())
        return false;
    bar_ = bar;
    width_ = width;
    // Selects the first title with its popup closed, so the arrow keys move along the bar until
    // Down, Up, Enter or a letter opens one.
    if (ch == 0) {
        sel_ = 0;
        return true;
    }
    for (std::size_t i = 0; i < b->items.size(); ++i)
        if (same_letter(mnemonic(b->items[i].text), ch)) {
            open(static_cast<int>(i), true);
            return true;
        }
    cancel();
    return false;
}

std::optional<UINT> Tracker::mouse_move(int x, int y) {
    if (!active())
        return std::nullopt;
    const int b = bar_hit(x, y);
    if (b >= 0) {
        // Passing over titles switches popups only while one is open or the button is held, so a
        // bar highlighted by keyboard ignores plain movement. The b != sel_ test keeps the current
        // popup from being reopened, which would clear its highlight.
        if ((open_ || button_) && b != sel_)
            open(b, false);
        return std::nullopt;
    }
    if (open_)
        item_ = item_hit(x, y);
    return std::nullopt;
}

std::optional<UINT> Tracker::mouse_down(int x, int y) {
    if (!active())
        return std::nullopt;
    const int b = bar_hit(x, y);
    if (b >= 0) {
        if (b == sel_ && open_)
            cancel(); // a click on the open menu's title closes it
        else {
            open(b, false);
            button_ = true;
        }
        return std::nullopt;
    }
    if (open_ && inside(popup_rect(), x, y)) {
        button_ = true;
        // The press only highlights; the command is chosen on release, so the user can still slide
        // to another item.
        item_ = item_hit(x, y);
        return std::nullopt;
    }
    cancel(); // a click elsewhere ends the menu
    return std::nullopt;
}

std::optional<UINT> Tracker::mouse_up(int x, int y) {
    if (!active())
        return std::nullopt;
    button_ = false;
    if (bar_hit(x, y) >= 0)
        return std::nullopt; // the popup stays open after a click on its title
    // Releasing on a grayed item, a separator or the border returns no command and leaves the
    // popup open.
    if (open_ && inside(popup_rect(), x, y))
        return choose(item_hit(x, y));
    cancel(); // released away from the menu after dragging from its title
    return std::nullopt;
}

std::optional<UINT> Tracker::key(int vk) {
    const Menu* b = find(bar_);
    if (!b)
        return std::nullopt;
    const int n = static_cast<int>(b->items.size());
    switch (vk) {
    case VK_ESCAPE:
        // Escape works in two stages: the first closes the popup and keeps the title selected, the
        // next ends the tracking.
        if (open_) {
            open_ = false;
            item_ = -1;
        } else
            cancel();
        return std::nullopt;
    case VK_MENU:
    case VK_F10:
        cancel();
        return std::nullopt;
    case VK_LEFT:
    case VK_RIGHT: {
        // Adding n - 1 steps left without going negative: with 4 titles, left from 0 gives (0 + 3)
        // % 4 = 3.
        const int next = (sel_ + (vk == VK_LEFT ? n - 1 : 1)) % n;
        // If the next title has no popup, open() leaves open_ false, and further arrows just move
        // along the bar.
        if (open_)
            open(next, true);
        else
            sel_ = next;
        return std::nullopt;
    }
    case VK_DOWN:
    case VK_UP:
        if (!open_)
            open(sel_, false); // opened from the bar: Down selects the first item, Up the last
        step_item(vk == VK_DOWN ? +1 : -1);
        return std::nullopt;
    case VK_RETURN:
        if (!open_) {
            open(sel_, true);
            return std::nullopt;
        }
        return choose(item_);
    default:
        break;
    }
    const char ch = static_cast<char>(vk);
    if (!std::isalnum(static_cast<unsigned char>(ch)))
        return std::nullopt;
    if (const Menu* p = popup_menu()) {
        // A mnemonic of one item chooses it; one that several items share moves the
        // highlight to the next of them, and Enter chooses.
        std::vector<int> matches;
        for (std::size_t i = 0; i < p->items.size(); ++i)
            if (same_letter(mnemonic(p->items[i].text), ch))
                matches.push_back(static_cast<int>(i));
        if (matches.size() == 1)
            return choose(matches.front());
        if (!matches.empty()) {
            // `matches` is in ascending order, so upper_bound finds the next one after the
            // highlight. With matches 1 and 4, a highlight at -1 goes to 1, 1 goes to 4, and 4
            // wraps to 1.
            const auto next = std::upper_bound(matches.begin(), matches.end(), item_);
            item_ = next == matches.end() ? matches.front() : *next;
        }
        return std::nullopt;
    }
    // With no popup open, the letter is looked up among the bar's titles, and the first match
    // opens.
    for (int i = 0; i < n; ++i)
        if (same_letter(mnemonic(b->items[static_cast<std::size_t>(i)].text), ch)) {
            open(i, true);
            break;
        }
    return std::nullopt;
}

// width_ keeps its old value; both begin functions set it again before a popup can open.
void Tracker::cancel() {
    bar_ = nullptr;
    sel_ = -1;
    open_ = false;
    item_ = -1;
    button_ = false;
}

void Tracker::draw(Canvas& c) const {
    if (const Menu* p = popup_menu()) {
        const RECT r = popup_rect();
        draw_popup(c, *p, r.left, r.top, item_);
    }
}

} // namespace win::menu
