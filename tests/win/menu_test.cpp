// Menus: the item states of menu 1 and its use by keyboard and mouse, from tables.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "win/menu.h"
#include "windows.h"

namespace {

using win::menu::Tracker;

HINSTANCE instance() {
    return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x400000));
}

// Menu 1 of shapeloom.rc: Draw (Line 1, Circle 2, Ellipse 3, -, 1st Polygon 4, 2nd Polygon 5,
// Play 9, -, Exit 6), Option (Color 101), Help (Help 8).
class Menu1 : public testing::Test {
protected:
    // The menu is loaded anew before each test and destroyed after it, so a test may leave items
    // checked or grayed without affecting the next.
    void SetUp() override { menu = LoadMenuA(instance(), "#1"); }
    void TearDown() override { win::menu::destroy(menu); }
    HMENU menu = nullptr;
};

TEST_F(Menu1, ItemStatesByCommand) {
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuState(menu, 9, MF_BYCOMMAND), 0u); // nothing starts checked or grayed
    // CheckMenuItem returns the state from before the call: the first call reports unchecked, and
    // the second sees what the first one set and undoes it. EnableMenuItem below works the same
    // way.
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 2, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(menu, 9, MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 9, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(CheckMenuItem(menu, 7, MF_CHECKED), static_cast<DWORD>(-1)); // no command 7
    EXPECT_EQ(EnableMenuItem(menu, 7, MF_GRAYED), -1);
    // Positions count from zero on the bar, so 1 is Option; by command, 1 would be Line.
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), static_cast<UINT>(MF_POPUP)); // Option
}

struct KeyCase {
    const char* name;
    char start; // 0: Alt alone; else the mnemonic typed with Alt
    std::vector<int> keys;
    // Empty when no key chooses anything.
    std::optional<UINT> command;
    bool still_active = false;
};

TEST_F(Menu1, KeyboardAccess) {
    // The first Down from the bar opens Draw with Line highlighted, so four Downs pass Circle and
    // Ellipse and reach 1st Polygon, command 4. Opening by mnemonic highlights the first item at
    // once. Left on the bar opens no popup, so Help needs one Enter to open and another to choose.
    // P belongs to both Ellipse and Play: from Line the first P stops at Ellipse, the second at
    // Play, and only Enter chooses.
    const KeyCase cases[] = {
        {"Alt, Down opens Draw on Line", 0, {VK_DOWN, VK_RETURN}, 1},
        {"Down skips the separator", 0, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 4},
        {"Up from the first item wraps to Exit", 'd', {VK_UP, VK_RETURN}, 6},
        {"Alt+D then E chooses Exit", 'd', {'E'}, 6},
        {"Alt+O, Enter chooses Color", 'o', {VK_RETURN}, 101},
        {"Right moves to Option", 'd', {VK_RIGHT, VK_RETURN}, 101},
        {"Left from Draw wraps to Help", 0, {VK_LEFT, VK_RETURN, VK_RETURN}, 8},
        {"a shared mnemonic only moves the highlight", 'd', {'P'}, std::nullopt, true},
        {"the second P reaches Play", 'd', {'P', 'P', VK_RETURN}, 9},
        {"a letter without an item does nothing", 'd', {'Z'}, std::nullopt, true},
        {"Escape closes the popup, then the bar", 'd', {VK_ESCAPE, VK_ESCAPE}, std::nullopt, false},
        {"Escape, then Down opens it again", 'd', {VK_ESCAPE, VK_DOWN, VK_RETURN}, 1},
        {"Alt leaves the menu", 0, {VK_MENU}, std::nullopt, false},
    };
    for (const KeyCase& c : cases) {
        Tracker t;
        ASSERT_TRUE(t.begin_keys(menu, 692, c.start)) << c.name;
        std::optional<UINT> got;
        // A later key without a command leaves an earlier result in place, so a command chosen too
        // soon still shows up in the comparison.
        for (int k : c.keys)
            if (auto cmd = t.key(k))
                got = cmd;
        EXPECT_EQ(got, c.command) << c.name;
        EXPECT_EQ(t.active(), c.still_active) << c.name;
    }
    Tracker t;
    EXPECT_FALSE(t.begin_keys(menu, 692, 'z')) << "Alt+Z opens nothing";
}

TEST_F(Menu1, GrayedItemsAreShownButNotChosen) {
    EnableMenuItem(menu, 6, MF_GRAYED);
    EnableMenuItem(menu, 1, MF_GRAYED);
    Tracker t;
    t.begin_keys(menu, 692, 'd');
    EXPECT_EQ(t.item_selected(), 0); // Line is highlighted though grayed
    EXPECT_EQ(t.key(VK_RETURN), std::nullopt);
    // E would choose Exit at once if it were enabled. The Enter after Down yields Circle's 2, so
    // this refused key must have left the highlight on Line.
    EXPECT_EQ(t.key('E'), std::nullopt);
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.key(VK_DOWN), std::nullopt);
    EXPECT_EQ(t.key(VK_RETURN), std::optional<UINT>(2));
}

TEST_F(Menu1, MouseAccess) {
    // Bar items: Draw 0..47, Option 48..111, Help 112..159, 19 pixels tall. The Draw popup
    // drops at (0, 19): items 19 pixels tall from y 22, separators 9.
    Tracker t;
    ASSERT_TRUE(t.begin_mouse(menu, 692, 20));
    EXPECT_TRUE(t.popup_open());
    EXPECT_EQ(t.mouse_up(20, 10), std::nullopt) << "released on its title, the popup stays";
    EXPECT_TRUE(t.popup_open());
    t.mouse_move(60, 10); // hovering another title switches popups
    EXPECT_EQ(t.bar_selected(), 1);
    t.mouse_move(20, 10);
    // Line covers y 22 to 40 and Circle 41 to 59, so 45 is Circle, index 1. Three items end at 78,
    // which puts the separator at 79 to 87.
    t.mouse_move(30, 45); // Circle
    EXPECT_EQ(t.item_selected(), 1);
    t.mouse_move(30, 84); // the separator highlights nothing
    EXPECT_EQ(t.item_selected(), -1);
    // After the separator come 1st Polygon from y 88, 2nd Polygon from 107 and Play from 126 to
    // 144. The press alone chooses nothing; the release does.
    EXPECT_EQ(t.mouse_down(30, 130), std::nullopt);
    EXPECT_EQ(t.mouse_up(30, 130), std::optional<UINT>(9)); // Play
    EXPECT_FALSE(t.active());

    ASSERT_TRUE(t.begin_mouse(menu, 692, 20));
    // This release completes the opening click, so that the press that follows counts as a new
    // one.
    t.mouse_up(20, 10);
    EXPECT_EQ(t.mouse_down(400, 300), std::nullopt);
    EXPECT_FALSE(t.active()) << "a click elsewhere ends the menu";

    ASSERT_TRUE(t.begin_mouse(menu, 692, 20));
    t.mouse_up(20, 10);
    t.mouse_down(20, 10);
    EXPECT_FALSE(t.active()) << "a click on the open menu's title closes it";
    EXPECT_FALSE(t.begin_mouse(menu, 692, 300)) << "the bar right of Help is empty";
}

TEST_F(Menu1, PopupLayout) {
    const win::menu::Menu* bar = win::menu::find(menu);
    ASSERT_NE(bar, nullptr);
    const auto draw = win::menu::popup_layout(*win::menu::find(bar->items[0].popup));
    // 18 (check column) + 88 ("1st Polygon") + 16 + 16 ("F2") + 16, and a 3-pixel border.
    EXPECT_EQ(draw.width, 160);
    EXPECT_EQ(draw.height, 3 + 7 * 19 + 2 * 9 + 3);
    ASSERT_EQ(draw.items.size(), 9u);
    // Three items and a separator lie above 1st Polygon: 3 + 57 + 9 = 69. With the popup at y 19
    // that is y 88, in line with the positions MouseAccess uses.
    EXPECT_EQ(draw.items[4].top, 3 + 3 * 19 + 9);
}

} // namespace
