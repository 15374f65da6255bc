// The game loop and the player: key table, gun limits, contact pause, firing and the shot's
// flight, and the order, pace and tones of the passes.
#include "game_fixture.h"

#include "game/globals.h"
#include "game/keyctrl.h"
#include "game/ktrlair.h"

#include <bios.h>
#include <graphics.h>

namespace {

using Keyctrl = GameTest;
using host::Key;

// Drawing is XOR: the first call shows the gun and a second call at the same place removes it, so
// a test has to keep count of whether the gun is on the screen.
void draw_gun() {
    xor_put(vert, static_cast<int>(vertp), vertypos);
}

// Erases the gun (and the shot when one flies) where the state says they are; the screen must
// then be blank.
void expect_only_gun_and_shot() {
    draw_gun();
    if (showtir)
        xor_put(tir, xtir + 4, tirp);
    auto lit = first_lit();
    EXPECT_FALSE(lit) << "stray pixel at " << lit->first << ", " << lit->second;
}

// One key code with what key_dispatch must leave behind: the pending sideways step, the fall speed
// and whether a shot starts. A code outside the table leaves step 0 and fall 3.
struct KeyCase {
    uint16_t code;
    int16_t lastc;
    int16_t fall;
    bool fires;
};

TEST_F(Keyctrl, KeyTable) {
    const KeyCase cases[] = {
        {0x4BE0, -10, 3, false}, // Left
        {0x4DE0, 10, 3, false},  // Right
        {0x48E0, 0, 5, false},   // Up: fast fall
        {0x50E0, 0, 1, false},   // Down: slow fall
        {0x73E0, -10, 3, true},  // Ctrl+Left
        {0x74E0, 10, 3, true},   // Ctrl+Right
        {0x8DE0, 0, 5, true},    // Ctrl+Up
        {0x91E0, 0, 1, true},    // Ctrl+Down
        {0x4B00, 0, 3, false},   // keypad Left: not in the table
        {0x4D00, 0, 3, false},   // keypad Right
        {0x1E61, 0, 3, false},   // a
        {0x1C0D, 0, 3, false},   // Enter
    };
    for (const KeyCase& c : cases) {
        SetUp();
        SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code);
        draw_gun();
        // The cast keeps the 16 bits but not the sign: 0x8DE0 is 36320 and becomes -29216 in
        // gotch1.
        gotch1 = static_cast<int16_t>(c.code);
        key_dispatch();
        EXPECT_EQ(keypress, 1);
        EXPECT_EQ(lastc, c.lastc);
        EXPECT_EQ(downspeed[0], c.fall);
        EXPECT_EQ(tirinuse, c.fires ? 1 : 0);
        EXPECT_EQ(showtir, tirinuse);
        if (c.fires) {
            EXPECT_EQ(tirp, 240);
            EXPECT_EQ(xtir, 104);
        }
        // Every key, in the table or not, makes the gun step run: erased, tested, redrawn.
        vert_step();
        // vert_step adds the pending step to vertp and clears it. With Ctrl+Left the gun ends at
        // 90 while the shot keeps the xtir of 104 it was fired from.
        EXPECT_EQ(vertp, 100.0f + c.lastc);
        EXPECT_EQ(keypress, 0);
        EXPECT_EQ(lastc, 0);
        expect_only_gun_and_shot();
    }
}

TEST_F(Keyctrl, EscEndsTheProgramWithStatusZero) {
    gotch1 = static_cast<int16_t>(0x011B);
    EXPECT_EXIT(key_dispatch(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Keyctrl, GunLimits) {
    struct {
        float from;
        uint16_t code;
        float to;
    } cases[] = {
        {20, 0x4BE0, 10},   {10, 0x4BE0, 10},   {100, 0x4BE0, 90},
        {590, 0x4DE0, 600}, {600, 0x4DE0, 600}, {10, 0x4DE0, 20},
        {600, 0x4BE0, 590}, {20, 0x73E0, 10},   {600, 0x74E0, 600},
    };
    for (const auto& c : cases) {
        SetUp();
        SCOPED_TRACE(testing::Message() << c.from << " key 0x" << std::hex << c.code);
        vertp = c.from;
        gotch1 = static_cast<int16_t>(c.code);
        key_dispatch();
        vert_step();
        EXPECT_EQ(vertp, c.to);
    }
}

TEST_F(Keyctrl, ContactPausesTwoHundredMilliseconds) {
    // The gun image covers columns 100 to 120 and rows 250 to 260, but the test area stops at 119
    // and 259, so a pixel at (120, 255) lies under the image and still counts as no contact.
    struct {
        int x, y;
        int16_t touch;
    } cases[] = {
        {100, 250, 1}, {119, 259, 1}, {110, 255, 1}, // inside the 20 x 10 test area
        {120, 255, 0},                               // the gun image's last column
        {110, 260, 0},                               // its last row
        {99, 255, 0},  {110, 249, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        setviewport(0, 0, 639, 349, 1);
        putpixel(c.x, c.y, 12);
        setviewport(0, 0, 639, 319, 1);
        host::Micros start = test_host().now();
        EXPECT_EQ(check_toutch(), c.touch);
        EXPECT_EQ(test_host().now() - start, c.touch ? 200000 : 0);
    }
}

// At the left limit the gun covers the border line, so the line's pixels count as a contact. Left
// keeps vertp at 10 but still sets off a gun step, and each of the three costs the 200 ms pause.
TEST_F(Keyctrl, GunAtTheBorderLinePausesAtEveryGunStep) {
    vertp = 10;
    line(leftborder, 0, leftborder, maxy);
    draw_gun();
    for (int i = 0; i < 3; i++) {
        gotch1 = static_cast<int16_t>(0x4BE0);
        key_dispatch();
        host::Micros start = test_host().now();
        vert_step();
        EXPECT_EQ(test_host().now() - start, 200000);
        EXPECT_EQ(vertp, 10.0f);
    }
}

TEST_F(Keyctrl, FiringIsRefusedWhileAShotFlies) {
    vertp = 300;
    inable_tir();
    EXPECT_EQ(xtir, 304);
    EXPECT_EQ(tirp, 240);
    EXPECT_EQ(pixels(308, 240, 4, 6), picture(tir, 4, 6)); // at vertp + 8
    tirp = 200;
    xor_put(tir, 308, 240);
    xor_put(tir, 308, 200);
    vertp = 400;
    inable_tir();
    EXPECT_EQ(xtir, 304);
    EXPECT_EQ(tirp, 200);
    // Ctrl+Left while a shot flies: the gun moves, nothing is fired.
    gotch1 = static_cast<int16_t>(0x73E0);
    key_dispatch();
    EXPECT_EQ(lastc, -10);
    EXPECT_EQ(xtir, 304);
    xor_put(tir, 308, 200);
    EXPECT_FALSE(first_lit());
}

TEST_F(Keyctrl, ShotMovesSeventyNineTimesAndEndsAtTheEightieth) {
    // An empty list keeps the hit test of the shot step from destroying the start row, which would
    // draw a picture and score text and upset the blank-screen checks.
    inuseairs = 0;
    inable_tir();
    int16_t expected = 240;
    // Each move takes 3 rows: 240 - 79 x 3 = 3. The next would bring the shot to row 0, and there
    // it ends instead.
    for (int move = 1; move <= 79; move++) {
        tir_step();
        expected -= 3;
        ASSERT_EQ(tirp, expected);
        ASSERT_EQ(showtir, 1);
        ASSERT_EQ(pixels(108, tirp, 4, 6), picture(tir, 4, 6)) << "move " << move;
    }
    EXPECT_EQ(tirp, 3);
    xor_put(tir, 108, 3);
    EXPECT_FALSE(first_lit()) << "only the latest place is drawn";
    // The shot goes back on the screen because the next step erases it by XOR; left off, that step
    // would draw it instead and the last check would fail.
    xor_put(tir, 108, 3);
    tir_step();
    EXPECT_EQ(tirinuse, 0);
    EXPECT_EQ(showtir, 0);
    EXPECT_FALSE(first_lit());
}

// The tone changes as the speaker made them, repeats of the same frequency merged.
std::vector<host::ManualHost::Tone> tone_changes() {
    std::vector<host::ManualHost::Tone> out;
    // Starting from 0 also drops a silence before the first tone: 0, 1000, 1000, 0 gives 1000, 0.
    double last = 0;
    for (const host::ManualHost::Tone& t : test_host().tones())
        if (t.hz != last) {
            out.push_back(t);
            last = t.hz;
        }
    return out;
}

TEST_F(Keyctrl, ShotToneEveryTenPasses) {
    inuseairs = 0;
    inable_tir();
    // The counter is set by hand because tir_step runs outside a full pass here: 19 gives no
    // sound, 20 starts the 100 Hz tone.
    numofsound = 19;
    tir_step();
    EXPECT_TRUE(tone_changes().empty());
    numofsound = 20;
    tir_step();
    ASSERT_EQ(tone_changes().size(), 1u);
    EXPECT_EQ(tone_changes()[0].hz, 100);
}

TEST_F(Keyctrl, IdlePassesTakeFiveMillisecondsAndPaceTheAircraft) {
    draw_gun();
    const host::Micros start = test_host().now();
    for (int pass = 1; pass <= 199; pass++)
        keyctrl_pass();
    EXPECT_EQ(test_host().now() - start, 995000);
    EXPECT_EQ(inuseairs, 1) << "no update step before pass 200";
    keyctrl_pass();
    // At 200 the counter goes back to 20, not to 0, so the next update step comes 180 passes
    // later, in pass 380. The first step removes the start row and schedules two aircraft; the
    // second brings one in at (214, 0) and moves it down 3 in the same step.
    EXPECT_EQ(numofsound, 20);
    EXPECT_EQ(inuseairs, 0);
    EXPECT_EQ(mostbeadded, 2);
    for (int pass = 201; pass <= 379; pass++)
        keyctrl_pass();
    EXPECT_EQ(inuseairs, 0);
    keyctrl_pass();
    EXPECT_EQ(numofsound, 20);
    ASSERT_EQ(inuseairs, 1);
    EXPECT_EQ(usedair[0][AIR_X], 214);
    EXPECT_EQ(usedair[0][AIR_Y], 3);
    EXPECT_EQ(test_host().now() - start, 380 * 5000);
}

TEST_F(Keyctrl, EveryUpdateStepRunsTheContactTestWithoutAKey) {
    draw_gun();
    inuseairs = 1;
    usedair[0][AIR_TYPE] = 6; // the yellow block, falling onto the gun
    usedair[0][AIR_X] = 90;
    usedair[0][AIR_Y] = 230;
    usedair[0][AIR_LIVES] = 300;
    xor_put(mvs[6].air, 90, 230);
    // One pass takes the counter to 200 and so brings the update step, which moves the block from
    // row 230 to 233 and then tests the gun for contact.
    numofsound = 199;
    const host::Micros start = test_host().now();
    keyctrl_pass();
    EXPECT_EQ(usedair[0][AIR_Y], 233);
    EXPECT_EQ(test_host().now() - start, 200000 + 5000) << "contact pause, then the idle wait";
    EXPECT_EQ(vertp, 100.0f);
    EXPECT_EQ(keypress, 0);
}

TEST_F(Keyctrl, IdleToneAtFiftyHundredAndHundredFifty) {
    draw_gun();
    const host::Micros start = test_host().now();
    for (int pass = 1; pass <= 380; pass++)
        keyctrl_pass();
    // Pass n starts at 5 (n - 1) ms; a blip sounds from its step 4 to step 3 of the next pass.
    std::vector<double> expected_ms;
    // The counter restarts at 20 in pass 200, so it is 50, 100 and 150 again in passes 230, 280
    // and 330. Pass 50 gives the pair 245 and 250 ms.
    for (int pass : {50, 100, 150, 230, 280, 330})
        expected_ms.insert(expected_ms.end(), {5.0 * (pass - 1), 5.0 * pass});
    std::vector<double> got_ms;
    for (const host::ManualHost::Tone& t : tone_changes()) {
        EXPECT_EQ(t.hz, got_ms.size() % 2 ? 0 : 1000);
        got_ms.push_back((t.at - start) / 1000.0);
    }
    EXPECT_EQ(got_ms, expected_ms);
}

TEST_F(Keyctrl, AlarmAtTheRightLimitAndBlipsReplacingIt) {
    vertp = 600;
    draw_gun();
    const host::Micros start = test_host().now();
    // The blip of pass 100 gives way to the alarm only in pass 101, so one pass less would leave
    // out the fifth change.
    for (int pass = 1; pass <= 101; pass++)
        keyctrl_pass();
    std::vector<host::ManualHost::Tone> t = tone_changes();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].hz, 1200);
    EXPECT_EQ(t[0].at, start);
    EXPECT_EQ(t[1].hz, 1000);
    EXPECT_EQ(t[1].at - start, 245000);
    EXPECT_EQ(t[2].hz, 1200);
    EXPECT_EQ(t[2].at - start, 250000);
    EXPECT_EQ(t[3].hz, 1000);
    EXPECT_EQ(t[4].hz, 1200);
}

TEST_F(Keyctrl, AKeyIsReadWithoutWaitAndMovesTheGunInTheNextPass) {
    draw_gun();
    key_down(Key::Right);
    key_up(Key::Right);
    const host::Micros start = test_host().now();
    keyctrl_pass();
    EXPECT_EQ(static_cast<uint16_t>(gotch1), 0x4DE0);
    EXPECT_EQ(test_host().now(), start) << "a pass with a key skips the idle wait";
    EXPECT_EQ(vertp, 100.0f);
    keyctrl_pass();
    EXPECT_EQ(vertp, 110.0f);
    EXPECT_EQ(test_host().now() - start, 5000);
    // The key readout is on text row 1; the gun is alone below it.
    setviewport(0, 0, 639, 13, 1);
    clearviewport();
    setviewport(0, 0, 639, 319, 1);
    expect_only_gun_and_shot();
}

TEST_F(Keyctrl, HeldCtrlFiresAgainInThePassTheShotEnds) {
    draw_gun();
    inable_tir();
    tirp = 3;
    xor_put(tir, 108, 240);
    xor_put(tir, 108, 3);
    usedair[0][AIR_LIVES] = 1; // no hit test side effects from the start row
    key_down(Key::LCtrl);
    keyctrl_pass();
    EXPECT_EQ(tirinuse, 1);
    // The old shot has to end before the pass looks at Ctrl, as firing is refused while one flies;
    // row 240 shows that a new one started in the same pass.
    EXPECT_EQ(tirp, 240);
    expect_only_gun_and_shot();
    key_up(Key::LCtrl);
    EXPECT_EQ(bios_shift_flags() & 4, 0);
}

TEST_F(Keyctrl, FastFallReturnsToNormalAfterTheIdleCountdown) {
    draw_gun();
    key_down(Key::Up);
    key_up(Key::Up);
    keyctrl_pass(); // reads Up: not an idle pass
    EXPECT_EQ(downspeed[0], 5);
    // The fast fall lasts through 99 idle passes and ends in the hundredth, 500 ms after the key
    // was read.
    for (int pass = 0; pass < 99; pass++)
        keyctrl_pass();
    EXPECT_EQ(downspeed[0], 5);
    EXPECT_EQ(d, 1);
    keyctrl_pass();
    EXPECT_EQ(downspeed[0], 3);
    EXPECT_EQ(d, 10000);
}

} // namespace
