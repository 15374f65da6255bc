// The keyboard services: the key readout, the key codes, the Ctrl state and the repeat set-up.
#include "game_fixture.h"

#include "game/keysetup.h"

#include <bios.h>
#include <conio.h>
#include <dos.h>

#include <cstring>

namespace {

using Keysetup = GameTest;
using host::Key;

void press(Key key) {
    key_down(key);
    key_up(key);
}

// Ctrl goes down first and up last, so the key is read while Ctrl is held and gets its Ctrl code:
// Left gives 0x73E0 instead of 0x4BE0.
void press_with_ctrl(Key key) {
    key_down(Key::LCtrl);
    key_down(key);
    key_up(key);
    key_up(Key::LCtrl);
}

// Text row 1 shows `text` and nothing after it: compared cell by cell with the same text
// written on row 3.
void expect_row_one_reads(const char* text) {
    gotoxy(1, 3);
    cprintf("%s", text);
    int w = 8 * static_cast<int>(std::strlen(text));
    // A text cell is 8 x 14 pixels, so row 3 starts at pixel row 28. The 11 characters of "75  75
    // 224" take 88 columns, and the other 552 must be black.
    EXPECT_EQ(pixels(0, 0, w, 14), pixels(0, 28, w, 14)) << "row 1 should read \"" << text << '"';
    EXPECT_EQ(pixels(w, 0, 640 - w, 14), std::vector<unsigned>(14 * (640 - w), 0u));
}

TEST_F(Keysetup, NoKeyNoReadout) {
    EXPECT_EQ(is_key_ready(), 0);
    EXPECT_FALSE(first_lit());
}

TEST_F(Keysetup, ReadoutOfAnArrowKey) {
    press(Key::Left);
    ASSERT_EQ(is_key_ready(), 1);
    EXPECT_EQ(is_key_ready(), 1) << "the key stays in the buffer";
    EXPECT_EQ(getch_(), 0x4BE0);
    EXPECT_EQ(is_key_ready(), 0);
    expect_row_one_reads("75  75  224");
}

TEST_F(Keysetup, ScanCodeAboveOneHundredTwentySevenReadsNegativeFirst) {
    press_with_ctrl(Key::Up);
    ASSERT_EQ(is_key_ready(), 1);
    EXPECT_EQ(getch_(), 0x8DE0);
    // The readout gives the scan code as a signed and as an unsigned byte, then the low byte: 0x8D
    // is 141, or 141 - 256 = -115 when signed, and 0xE0 is 224.
    expect_row_one_reads("-115  141  224");
}

TEST_F(Keysetup, ShorterReadoutLeavesTheTailOfTheLongerOne) {
    press_with_ctrl(Key::Down); // 0x91E0: "-111  145  224"
    ASSERT_EQ(is_key_ready(), 1);
    getch_();
    press(Key::Escape); // 0x011B: "1  1  27" over it
    ASSERT_EQ(is_key_ready(), 1);
    EXPECT_EQ(getch_(), 0x011B);
    // Writing the readout clears nothing: the 8 new characters cover the start of the 14 old ones,
    // and the last 6, "5  224", stay behind the new 27.
    expect_row_one_reads("1  1  275  224");
}

TEST_F(Keysetup, CodesOfTheGameKeys) {
    struct {
        Key key;
        bool ctrl;
        uint16_t code;
    } cases[] = {
        {Key::Escape, false, 0x011B}, {Key::Left, false, 0x4BE0}, {Key::Right, false, 0x4DE0},
        {Key::Up, false, 0x48E0},     {Key::Down, false, 0x50E0}, {Key::Left, true, 0x73E0},
        {Key::Right, true, 0x74E0},   {Key::Up, true, 0x8DE0},    {Key::Down, true, 0x91E0},
    };
    for (const auto& c : cases) {
        c.ctrl ? press_with_ctrl(c.key) : press(c.key);
        ASSERT_EQ(is_key_ready(), 1);
        EXPECT_EQ(getch_(), c.code);
    }
}

TEST_F(Keysetup, CtrlState) {
    EXPECT_EQ(is_ctrl_down(), 0);
    for (Key ctrl : {Key::LCtrl, Key::RCtrl}) {
        key_down(ctrl);
        EXPECT_EQ(is_ctrl_down(), 1);
        EXPECT_EQ(is_key_ready(), 0) << "Ctrl alone is no key";
        key_up(ctrl);
        EXPECT_EQ(is_ctrl_down(), 0);
    }
}

TEST_F(Keysetup, FastestRepeatAfterTheShortestDelay) {
    key_setup(0, 0);
    key_down(Key::Right);
    delay(400); // the press, then repeats at 250 ms and every 33 ms after it
    key_up(Key::Right);
    int keys = 0;
    while (is_key_ready() == 1 && getch_() == 0x4DE0)
        keys++;
    // In 400 ms come the press and the repeats at about 250, 283, 316, 349 and 382 ms, six keys in
    // all; the range allows one either way.
    EXPECT_GE(keys, 5);
    EXPECT_LE(keys, 7);
}

} // namespace
