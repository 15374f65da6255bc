// The DOS console on the graphics screen: cells, teletype codes, scrolling at row 25,
// formatted output, cursor positioning, line input and the key read without echo.
#include <conio.h>
#include <bios.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc/font/console_font.h"
#include "tests/pc/fresh_pc.h"

namespace {

using host::Key;

class Console : public pc_test::FreshPc {
protected:
    pc::Ega& ega() { return pc::machine().ega; }
    pc::Console& console() { return pc::machine().console; }

    // True when the cell at 0-based (column, row) of `page` shows `code` in the console
    // colour on colour 0.
    bool cell_shows(int column, int row, std::uint8_t code, int page = 0) {
        const pc::Glyph& g = pc::console_font_8x14[code];
        for (int r = 0; r < 14; ++r)
            for (int c = 0; c < 8; ++c) {
                const int want = (g[r] >> (7 - c)) & 1 ? 7 : 0;
                if (ega().get(page, column * 8 + c, row * 14 + r) != want)
                    return false;
            }
        return true;
    }
    int beeps() {
        int n = 0;
        for (auto& t : host_->tones())
            n += t.hz == 900;
        return n;
    }
};

TEST_F(Console, ACharacterFillsItsWholeCell) {
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x)
            ega().put(0, x, y, 12);
    EXPECT_EQ(cprintf("A"), 1);
    EXPECT_TRUE(cell_shows(0, 0, 'A'));
    EXPECT_EQ(ega().get(0, 8, 0), 12); // the next cell is untouched
    EXPECT_EQ(console().column(), 1);
}

TEST_F(Console, TeletypeCodes) {
    cprintf("ab\rc");
    EXPECT_TRUE(cell_shows(0, 0, 'c'));
    EXPECT_TRUE(cell_shows(1, 0, 'b'));
    cprintf("\bd"); // back over c
    EXPECT_TRUE(cell_shows(0, 0, 'd'));
    cprintf("\n"); // standard output's line end: CR LF
    EXPECT_EQ(console().column(), 0);
    EXPECT_EQ(console().row(), 1);
    cprintf("\tx");
    EXPECT_TRUE(cell_shows(8, 1, 'x'));
    cprintf("\x01\xE3");
    EXPECT_TRUE(cell_shows(9, 1, 0x01)); // other codes are glyphs
    EXPECT_TRUE(cell_shows(10, 1, 0xE3));
    host_->advance_to(1'000);
    cprintf("\a");
    const std::vector<host::ManualHost::Tone> beep = {{900, 1'000}, {0, 1'000 + 333'333}};
    EXPECT_EQ(host_->tones(), beep);
    EXPECT_EQ(host_->now(), 1'000); // without waiting
    EXPECT_EQ(console().column(), 11);
}

TEST_F(Console, PastColumn80TheCursorGoesOnAtTheNextRow) {
    cprintf("%s", std::string(81, 'z').c_str());
    EXPECT_TRUE(cell_shows(79, 0, 'z'));
    EXPECT_TRUE(cell_shows(0, 1, 'z'));
    EXPECT_EQ(console().column(), 1);
}

TEST_F(Console, PastRow25TheWholeScreenScrollsUpOneTextRow) {
    cprintf("top\n");
    cprintf("second");
    for (int x = 0; x < 640; ++x)
        ega().put(0, x, 349, 5); // graphics on the last row
    gotoxy(1, 25);
    cprintf("last\n");
    EXPECT_TRUE(cell_shows(0, 0, 's')); // the second row moved to the top
    EXPECT_TRUE(cell_shows(0, 23, 'l'));
    EXPECT_EQ(ega().get(0, 639, 349 - 14), 5);
    for (int y = 336; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(ega().get(0, x, y), 0) << x << "," << y;
    EXPECT_EQ(console().row(), 24);
    EXPECT_EQ(console().column(), 0);
    // Wrapping past the last cell scrolls too.
    gotoxy(80, 25);
    cprintf("qr");
    EXPECT_TRUE(cell_shows(79, 23, 'q'));
    EXPECT_TRUE(cell_shows(0, 24, 'r'));
}

TEST_F(Console, TextGoesToThePageShown) {
    pc::machine().ega.set_visual(1);
    cprintf("P");
    EXPECT_TRUE(cell_shows(0, 0, 'P', 1));
    EXPECT_EQ(ega().get(0, 1, 3), 0);
}

TEST_F(Console, GotoxyCountsFrom1AndIgnoresPositionsOffTheGrid) {
    gotoxy(2, 12);
    cprintf("%d", 10);
    EXPECT_TRUE(cell_shows(1, 11, '1'));
    EXPECT_TRUE(cell_shows(2, 11, '0'));
    gotoxy(0, 5);
    gotoxy(81, 5);
    gotoxy(5, 26);
    EXPECT_EQ(console().column(), 3);
    EXPECT_EQ(console().row(), 11);
    EXPECT_EQ(cprintf("  %u  %d", 75u, -115), 10);
}

TEST_F(Console, ReadlineEchoesErasesAndEndsWithEnter) {
    host_->type(U"sin(x)", 1'000);
    host_->press(Key::Backspace, 0, 2'000);
    host_->type(U")", 3'000);
    host_->press(Key::Left, 0, 3'000); // keys without a character are not line text
    host_->press(Key::Enter, 0, 4'000);
    cprintf("> ");
    char line[100];
    EXPECT_EQ(dos_readline(line, sizeof line), 6);
    EXPECT_STREQ(line, "sin(x)");
    const char* shown = "> sin(x)";
    for (int i = 0; shown[i]; ++i)
        EXPECT_TRUE(cell_shows(i, 0, std::uint8_t(shown[i]))) << i;
    EXPECT_TRUE(cell_shows(8, 0, ' ')); // the erased character
    EXPECT_EQ(console().row(), 1);
    EXPECT_EQ(console().column(), 0);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(Console, ReadlineRefusesCharactersPastItsRoomWithABeep) {
    host_->type(U"abcdef", 0);
    host_->press(Key::Backspace, 0, 0);
    host_->type(U"g", 0);
    host_->press(Key::Enter, 0, 0);
    char line[4] = "xyz";
    EXPECT_EQ(dos_readline(line, sizeof line), 3);
    EXPECT_STREQ(line, "abg");
    EXPECT_EQ(beeps(), 3); // d, e and f
    EXPECT_TRUE(cell_shows(2, 0, 'g'));
    EXPECT_TRUE(cell_shows(3, 0, ' '));
    EXPECT_EQ(dos_readline(nullptr, 10), 0);
    EXPECT_EQ(dos_readline(line, 0), 0);
}

// A line that wrapped past column 80 is erased back onto the row above, also where the wrap
// scrolled the screen; what is left on the screen is what is in the line.
TEST_F(Console, ReadlineErasesBackOntoTheRowAboveAWrappedLine) {
    struct Case {
        int start_row; // 1-based row the line starts on
        int first_row; // 0-based row the first 80 characters show on at the end
    };
    for (const Case c : {Case{3, 2}, Case{25, 23}}) {
        SCOPED_TRACE(c.start_row);
        SetUp();
        // One key at a time, so that the type-ahead buffer never fills.
        host::Micros at = 0;
        std::u32string typed(78, U'a');
        typed += U"bcd"; // b and c end the row, d goes on at the next one
        for (char32_t ch : typed)
            host_->type(std::u32string(1, ch), at += 1'000);
        for (int i = 0; i < 3; ++i)
            host_->press(Key::Backspace, 0, at += 1'000);
        host_->type(U"e", at += 1'000);
        host_->press(Key::Enter, 0, at += 1'000);
        gotoxy(1, c.start_row);
        char line[100];
        EXPECT_EQ(dos_readline(line, sizeof line), 79);
        EXPECT_EQ(std::string(line), std::string(78, 'a') + "e");
        EXPECT_TRUE(cell_shows(77, c.first_row, 'a'));
        EXPECT_TRUE(cell_shows(78, c.first_row, 'e'));
        EXPECT_TRUE(cell_shows(79, c.first_row, ' '));    // c, erased from the row above
        EXPECT_TRUE(cell_shows(0, c.first_row + 1, ' ')); // d
    }
}

TEST_F(Console, EraseBackStopsAtTheTopLeft) {
    cprintf("x");
    console().erase_back();
    EXPECT_TRUE(cell_shows(0, 0, ' '));
    console().erase_back();
    EXPECT_EQ(console().column(), 0);
    EXPECT_EQ(console().row(), 0);
}

TEST_F(Console, TheLetterPiIsStoredAsCode0xE3) {
    host_->type(U"2*\u03c0", 0);
    host_->press(Key::Enter, 0, 0);
    char line[10];
    EXPECT_EQ(dos_readline(line, sizeof line), 3);
    EXPECT_EQ(std::string(line), "2*\xE3");
    EXPECT_TRUE(cell_shows(2, 0, 0xE3));
}

TEST_F(Console, AStuffedKeyBeginsTheNextLine) {
    host_->press(Key::C, U'c', 0);
    const int cha = getch();
    EXPECT_EQ(cha, 'c');
    EXPECT_TRUE(cell_shows(0, 0, ' ')); // not echoed
    bios_key_stuff(std::uint16_t(cha));
    host_->type(U"os(x)", 10'000);
    host_->press(Key::Enter, 0, 10'000);
    char line[100];
    dos_readline(line, sizeof line);
    EXPECT_STREQ(line, "cos(x)");
    EXPECT_TRUE(cell_shows(0, 0, 'c'));
}

TEST_F(Console, GetchGivesTheCharacterOr0) {
    host_->press(Key::Left, 0, 0);
    host_->press(Key::F1, 0, 0);
    host_->press(Key::Enter, 0, 0);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 13);
}

TEST_F(Console, ClosingTheWindowWhileReadingEndsTheProgramWithStatus0) {
    host_->type(U"ab", 0);
    char line[10];
    EXPECT_EXIT(dos_readline(line, sizeof line), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(getch(); getch(); getch(), testing::ExitedWithCode(0), "");
}

} // namespace
