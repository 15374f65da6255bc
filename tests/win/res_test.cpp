// The module's resources as windres compiles shapeloom.rc, read back as USER32 reads them,
// and the reader's answers to damaged images.
#include <gtest/gtest.h>

#include <vector>

#include "win/res.h"
#include "windows.h"

namespace {

using namespace win::res;

const Entry& entry(WORD type, LPCSTR name) {
    const Entry* e = find(type, from_name(name));
    // Throwing makes the calling test fail with a message, where returning would mean
    // dereferencing null.
    if (!e)
        throw std::runtime_error("missing resource");
    return *e;
}

TEST(Resources, NamesAsProgramsPassThem) {
    EXPECT_TRUE(same(from_name("#1"), from_name(MAKEINTRESOURCEA(1))));
    EXPECT_TRUE(same(from_name("hand"), from_name("HAND")));
    // Trailing characters after the digits make the string an ordinary name, not number 1.
    EXPECT_FALSE(same(from_name("#1x"), from_name(MAKEINTRESOURCEA(1))));
    // 70000 & 0xFFFF is 4464. A reader that merely cut the number to 16 bits would take "#70000"
    // for resource 4464.
    EXPECT_FALSE(same(from_name("#70000"), from_name(MAKEINTRESOURCEA(70000 & 0xFFFF))));
    EXPECT_NE(find(kGroupCursor, from_name("hand")), nullptr);
    EXPECT_EQ(find(kDialog, from_name(MAKEINTRESOURCEA(12))), nullptr);
}

TEST(Resources, Menu1) {
    std::string error;
    const auto m = parse_menu(entry(kMenu, "#1").data, error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->size(), 3u);
    EXPECT_EQ((*m)[0].text, "&Draw");
    EXPECT_EQ((*m)[1].text, "&Option");
    EXPECT_EQ((*m)[2].text, "&Help");
    const auto& draw = (*m)[0].popup;
    // This must stop the test on a mismatch, because the loop below indexes the nine-entry table
    // by the menu's own size.
    ASSERT_EQ(draw.size(), 9u);
    // The texts are compared raw: the ampersand marks the mnemonic and the tab separates the
    // shortcut column. Separators read back as command 0 with empty text.
    const std::pair<UINT, const char*> want[] = {
        {1, "&Line\tF2"},    {2, "&Circle\tF3"},  {3, "Elli&pse\tF4"}, {0, ""},
        {4, "&1st Polygon"}, {5, "&2nd Polygon"}, {9, "&Play"},        {0, ""},
        {6, "&Exit"}};
    for (std::size_t i = 0; i < draw.size(); ++i) {
        EXPECT_EQ(draw[i].id, want[i].first) << i;
        EXPECT_EQ(draw[i].text, want[i].second) << i;
        EXPECT_EQ(draw[i].flags & (MF_GRAYED | MF_CHECKED), 0u) << i;
    }
    // at() throws on an empty popup instead of reading past its end.
    EXPECT_EQ((*m)[1].popup.at(0).id, 101u);
    EXPECT_EQ((*m)[2].popup.at(0).id, 8u);
}

TEST(Resources, Dialog11) {
    std::string error;
    const auto d = parse_dialog(entry(kDialog, MAKEINTRESOURCEA(11)).data, error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->caption, "COLOR SELECTING");
    EXPECT_EQ(d->font, "Helv");
    EXPECT_EQ(d->point_size, 8);
    EXPECT_EQ(d->style, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION |
                            WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    // Wide enough that the swatch at client pixels 240 to 260 lies inside: 180 dialog units
    // are 270 pixels with the dialog font's 6-pixel base unit.
    EXPECT_EQ(std::vector<short>({d->x, d->y, d->cx, d->cy}),
              std::vector<short>({25, 30, 180, 72}));
    struct Want {
        int id;
        const char* cls;
        const char* text;
        short x, y, cx, cy;
    };
    // The order is the template's and it matters: the green bar, 107, comes before the red one,
    // 106, which is why a new dialog gives the focus to 107. The labels' id is stored as the
    // 16-bit value 0xFFFF, so it has to be widened with its sign to give -1.
    const Want want[] = {
        {107, "SCROLLBAR", "red", 32, 28, 107, 13}, {106, "SCROLLBAR", "red", 32, 2, 107, 13},
        {108, "SCROLLBAR", "red", 32, 53, 107, 13}, {-1, "STATIC", "GREEN", 1, 31, 25, 8},
        {-1, "STATIC", "RED", 2, 5, 23, 8},         {-1, "STATIC", "BLUE", 2, 58, 23, 8}};
    ASSERT_EQ(d->items.size(), std::size(want));
    for (std::size_t i = 0; i < d->items.size(); ++i) {
        const DialogItem& it = d->items[i];
        EXPECT_EQ(it.id, want[i].id) << i;
        EXPECT_EQ(it.class_name, want[i].cls) << i;
        EXPECT_EQ(it.text, want[i].text) << i;
        EXPECT_EQ(std::vector<short>({it.x, it.y, it.cx, it.cy}),
                  std::vector<short>({want[i].x, want[i].y, want[i].cx, want[i].cy}))
            << i;
        EXPECT_EQ(it.style & WS_TABSTOP, 0u) << i;
    }
    // SS_LEFT is zero, so the two low bits are included in the mask; otherwise a centred or
    // right-aligned label would pass too.
    EXPECT_EQ(d->items[3].style & (WS_GROUP | 0x3), WS_GROUP | SS_LEFT);
}

TEST(Resources, HandCursor) {
    HCURSOR h = LoadCursorA(reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x400000)), "hand");
    ASSERT_NE(h, nullptr);
    std::string error;
    // The group resource only lists image ids; the parser asks this callback for the data of the
    // image it wants, and an empty answer means there is no such image.
    const auto c = parse_cursor(
        entry(kGroupCursor, "HAND").data,
        [](WORD id) -> std::optional<std::span<const std::uint8_t>> {
            Id n;
            n.number = id;
            if (const Entry* e = find(kCursor, n))
                return e->data;
            return std::nullopt;
        },
        error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->width, 32);
    EXPECT_EQ(c->height, 32);
    EXPECT_EQ(c->hot_x, 0);
    EXPECT_EQ(c->hot_y, 0);
    // Rows are 32 pixels in 4 bytes, the leftmost pixel in the highest bit. Pixel (20, 20) is in
    // byte 20 * 4 + 2 = 82, shifted right by 7 - 4 = 3.
    auto bit = [&](const std::vector<std::uint8_t>& m, int x, int y) {
        return (m[y * 4 + x / 8] >> (7 - x % 8)) & 1;
    };
    // The starting values lie outside the image on the far side, so the first visible pixel
    // replaces them all.
    int min_x = 32, max_x = -1, max_y = -1;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The two masks together give four kinds of pixel: AND 0 with XOR 0 is black, 0 with 1
            // white, 1 with 0 transparent, and 1 with 1 inverts the screen.
            const int a = bit(c->and_mask, x, y), xr = bit(c->xor_mask, x, y);
            EXPECT_FALSE(a == 0 && xr == 1) << "no white pixels: " << x << "," << y;
            if (a == 0 || xr == 1) {
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                max_y = std::max(max_y, y);
            }
        }
    EXPECT_EQ(max_x - min_x + 1, 11);
    // The height is counted from row 0, where the tip is, so no smallest y is needed.
    EXPECT_EQ(max_y + 1, 19);
    EXPECT_EQ(bit(c->and_mask, 0, 0), 0); // the tip is black outline
    EXPECT_EQ(bit(c->xor_mask, 0, 0), 0);
    EXPECT_EQ(bit(c->and_mask, 1, 2), 1); // inside: inverts
    EXPECT_EQ(bit(c->xor_mask, 1, 2), 1);
    EXPECT_EQ(bit(c->and_mask, 20, 20), 1); // elsewhere transparent
    EXPECT_EQ(bit(c->xor_mask, 20, 20), 0);
}

TEST(Resources, DamagedImagesAreRefused) {
    std::string error;
    const std::vector<std::uint8_t> good(entry(kMenu, "#1").data.begin(),
                                         entry(kMenu, "#1").data.end());
    // A .res entry whose data runs past the end.
    std::vector<std::uint8_t> res = {0x40, 0,    0, 0, 0x20, 0,    0, 0,
                                     0xFF, 0xFF, 4, 0, 0xFF, 0xFF, 1, 0};
    // The entry announces 0x40 bytes of data after a 0x20-byte header, but the image ends right
    // after those 32 header bytes.
    res.resize(32, 0);
    EXPECT_FALSE(parse(res, error));
    EXPECT_NE(error.find("past the end"), std::string::npos) << error;
    EXPECT_FALSE(parse(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}, error));
    EXPECT_TRUE(parse(std::vector<std::uint8_t>{}, error)) << "an empty image has no resources";

    // Every truncation of menu 1 past its header is refused (only the last item ends the
    // menu); the header alone is an empty menu.
    EXPECT_TRUE(parse_menu(std::span(good).first(4), error));
    // Menu templates are made of 16-bit units, so the cuts advance by two bytes; the full length
    // is left out because it parses.
    for (std::size_t n = 6; n < good.size(); n += 2)
        EXPECT_FALSE(parse_menu(std::span(good).first(n), error)) << n;
    std::vector<std::uint8_t> v1 = good;
    v1[0] = 1; // MENUEX
    EXPECT_FALSE(parse_menu(v1, error));

    const auto dlg = entry(kDialog, MAKEINTRESOURCEA(11)).data;
    // A step of 7 makes the cuts fall at odd as well as even offsets, and starting at 0 includes
    // the empty template.
    for (std::size_t n = 0; n < dlg.size() - 8; n += 7)
        EXPECT_FALSE(parse_dialog(dlg.first(n), error)) << n;
    // A version word of 1 followed by 0xFFFF is how an extended dialog template begins. The
    // message is checked as well, since eight bytes could also be refused merely for being short.
    const std::vector<std::uint8_t> ex = {1, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_FALSE(parse_dialog(ex, error));
    EXPECT_NE(error.find("DIALOGEX"), std::string::npos);

    // A cursor group pointing at an image that is missing or not monochrome.
    const auto group = entry(kGroupCursor, "HAND").data;
    EXPECT_FALSE(parse_cursor(
        group, [](WORD) { return std::optional<std::span<const std::uint8_t>>{}; }, error));
    const auto cursor1 = entry(kCursor, MAKEINTRESOURCEA(1)).data;
    std::vector<std::uint8_t> image(cursor1.begin(), cursor1.end());
    // The image data starts with a 4-byte hot spot, then a BITMAPINFOHEADER, whose bit count is at
    // offset 14.
    image[4 + 14] = 4; // 4 bits per pixel
    EXPECT_FALSE(parse_cursor(
        group, [&](WORD) { return std::optional<std::span<const std::uint8_t>>(image); }, error));
    // The depth is restored first, so that the shortened data is the only reason left for a
    // refusal.
    image[4 + 14] = 1;
    // Hot spot, header and a two-colour palette take 4 + 40 + 8 = 52 bytes, leaving 48 of the 256
    // that two 32 x 32 masks need. The callback builds its span when called, so it sees the
    // resized vector.
    image.resize(100);
    EXPECT_FALSE(parse_cursor(
        group, [&](WORD) { return std::optional<std::span<const std::uint8_t>>(image); }, error));
}

} // namespace
